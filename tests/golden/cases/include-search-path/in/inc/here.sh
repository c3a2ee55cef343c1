echo here-inc
