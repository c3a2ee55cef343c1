echo héllo
printf '%s'  "ü"
