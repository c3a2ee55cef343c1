f() { a; }
g ()
# comment between
{
  b
}
h(){ :;}>/dev/null
{ k() { a; }; }
