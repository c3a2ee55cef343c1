%resolv date
