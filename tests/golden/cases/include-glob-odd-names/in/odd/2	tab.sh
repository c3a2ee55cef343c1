echo tab
