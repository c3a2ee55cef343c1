# A text that stands in a pipeline, an and-or list or before '&' is one command.
true || %include two.sh
%include -f two.sh && echo after
false && %include -f two.sh
echo piped | %include -f cat.sh
%include -f one.sh | cat
%include -f two.sh &
wait
true && %include -f two.sh || echo no
true && %include two.sh
%include -f doc.sh && echo after-doc
