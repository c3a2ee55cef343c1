%resolve sh -c 'kill -9 $$'
