{ a; b; }
{a;}
{ }
{ x && y; z & }>out
{ { a; }; }
