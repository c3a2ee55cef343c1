echo src
