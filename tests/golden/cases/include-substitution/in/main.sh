v=$(%include lib)
w=$(%include_s lib2)
x=$(%include l3; %include l4)
