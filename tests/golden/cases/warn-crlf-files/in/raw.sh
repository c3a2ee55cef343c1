echo raw
