y_status() { return 3; }
