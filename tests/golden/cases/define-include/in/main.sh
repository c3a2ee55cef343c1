%include "$LIBS/a.sh"
echo end
