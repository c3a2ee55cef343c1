{ v=$(date); }
f() { echo $(ls $(pwd)); }
