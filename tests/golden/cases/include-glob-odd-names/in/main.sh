%include odd/*
%include brackets/[[]*
%include [-]*
