inner() { echo inner; }
echo inner text
