echo here-src
