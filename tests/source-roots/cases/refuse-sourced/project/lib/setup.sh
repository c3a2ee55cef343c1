for TOP in one two; do :; done
