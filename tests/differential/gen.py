#!/usr/bin/env python3
"""Writes a random but valid shell script for a seed.

    gen.py SEED [--bash]

The script is the same for the same seed. Without --bash it is POSIX and runs
under dash and bash; with --bash it also uses bash's own forms. It runs
nothing but builtins and cat, writes only to files in the working folder,
reads only here-documents and those files, ends every loop after a few turns
and prints what it computes, so two runs that mean the same print the same.

The functions below follow the grammar: script, list, and-or list, pipeline,
command, then words and their parts. Each here-document body waits in
`pending` until the next newline token, where the shell reads it; a command
substitution has its own queue, since its bodies must end before its `)`.
"""
import random
import sys

# Plain word characters, including ones that only mean something elsewhere
# ('#' after the start of a word, '=' after the command name, '%', '@').
LITERAL = "abcxyz019_.,:+-=@%/"
# Characters for quoted text, where they are all literal.
QUOTED_TEXT = "ab z;&|<>(){}*?[]#~!^-=%"


class Gen:
    def __init__(self, seed, bash, plain):
        self.r = random.Random(seed)
        self.bash = bash
        # Leaves out POSIX forms that the default grammar refuses, so that
        # more of its links are run: '|' and '(' in case patterns, functions
        # with a subshell body.
        self.plain = plain
        self.pending = []  # here-document bodies waiting for a newline
        self.depth = 0
        self.counter = 0  # numbers loop counters and files apart
        self.functions = []  # names defined so far
        # Where we are: inside a function, a loop, a pipeline or a background
        # job (no writes to files or standard error, which would race), a
        # backquoted substitution (no backslashes, quotes or here-documents),
        # a subshell or substitution (exit is allowed).
        self.in_func = self.in_loop = self.in_pipe = False
        self.in_bq = self.in_sub = self.in_dq = self.in_array = False
        # The next command is compound: after a reserved word and at the
        # start of a substitution, where a grammar may lose its place.
        self.compound_next = False
        # The next command is simple: the default grammar refuses a compound
        # after a reserved word, and must do so inside a substitution too.
        self.simple_next = False
        self.in_cmdsub = self.compound_next_subst = False
        # A here-document was written in the substitution being written: bash
        # 5.2 reads a substitution again when it runs it, and drops a ';'
        # that follows such a command there, so only newlines end commands.
        self.heredoc_in_cmdsub = False
        # The list after the next reserved word starts with a case command,
        # whose patterns end with ')'.
        self.case_after_word = self.case_next = False

    # Helpers.
    def chance(self, p):
        return self.r.random() < p

    def pick(self, *items):
        return self.r.choice(items)

    def fresh(self, prefix):
        self.counter += 1
        return f"{prefix}{self.counter}"

    def deeper(self):
        return self.depth < 3 and self.chance(0.6 / (1 + self.depth))

    def nested(self, fn, **flags):
        """Calls fn one level deeper with the given context flags set."""
        saved = {k: getattr(self, k) for k in flags}
        saved_depth = self.depth
        for k, v in flags.items():
            setattr(self, k, v)
        self.depth += 1
        try:
            return fn()
        finally:
            self.depth = saved_depth
            for k, v in saved.items():
                setattr(self, k, v)

    def nl(self):
        """A newline token, followed by the here-document bodies it ends."""
        text = "\n" + "".join(self.pending)
        self.pending = []
        return text

    def blank(self):
        """A space, or a newline where the grammar allows one."""
        return self.nl() if self.chance(0.3) else " "

    def sep(self):
        """What ends a command in a list: ';' or a newline, maybe a comment."""
        if self.chance(0.45) and not self.heredoc_in_cmdsub:
            return "; "
        comment = " # " + self.text(QUOTED_TEXT.replace("\\", ""), 6) if self.chance(0.2) else ""
        return comment + self.nl()

    def text(self, chars, n):
        return "".join(self.r.choice(chars) for _ in range(self.r.randint(1, n)))

    # Script and lists.
    def script(self):
        out = "printf 'l1\\nl2 x\\n' >in1\nv1=ab v2='c d' v3= n1=3 n2=5\n"
        if self.bash:
            out += "shopt -s extglob\nar=(p 'q r' s)\n"
        for _ in range(self.r.randint(0, 2)):
            out += self.function_def() + self.nl()
        for _ in range(self.r.randint(2, 5)):
            out += self.and_or() + self.sep()
        out += self.nl()
        out += 'echo "end $v1|$v2|$v3|$n1|$n2"' + self.nl()
        return out

    def compound_list(self, simple_first=False, compound_first=False, case_first=False):
        """A list inside a compound: commands each ended by a separator."""
        self.simple_next = simple_first
        self.case_next = case_first
        self.compound_next = compound_first or not simple_first and self.chance(
            0.5 if self.in_cmdsub else 0.25)
        out = ""
        for _ in range(self.r.randint(1, 2)):
            out += self.and_or() + self.sep()
        return out

    def reserved_list(self, condition=False, **flags):
        """A list after a reserved word such as 'then' or 'do'."""
        if self.case_after_word and not condition:
            self.case_after_word = False
            return self.nested(lambda: self.compound_list(case_first=True), **flags)
        if self.plain and not self.in_cmdsub:
            return self.nested(lambda: self.compound_list(simple_first=True), **flags)
        return self.nested(self.compound_list, **flags)

    def and_or(self):
        if not (self.in_pipe or self.in_bq) and self.chance(0.05):
            return self.background()
        out = self.pipeline()
        # bash reads a substitution again when it runs it, and then refuses
        # `$(a && b <<E || c` + newline + body: no '&&' or '||' after a
        # here-document there.
        while self.chance(0.3) and not (self.in_cmdsub and self.pending):
            out += self.pick(" &&", " ||") + self.blank() + self.pipeline()
        return out

    def background(self):
        out = self.nested(self.command, in_pipe=True)
        return f"{out} >{self.fresh('bg')} 2>&1 & wait"

    def pipeline(self):
        bang = "! " if self.chance(0.1) else ""
        if not self.chance(0.25):
            return bang + self.command()
        out = bang + self.nested(self.command, in_pipe=True)
        for _ in range(self.r.randint(1, 2)):
            out += " |" + self.blank() + self.nested(self.command, in_pipe=True)
        return out

    # Commands.
    def command(self):
        compound = self.compound_next and self.depth < 4 and not self.in_bq
        simple, case = self.simple_next, self.case_next
        self.compound_next = self.simple_next = self.case_next = False
        kinds = [] if compound else [self.simple_command] * 6
        if case:
            kinds = [lambda: self.case_clause(least=1)]
        elif compound or not simple and self.deeper():
            kinds += [self.case_clause, self.if_clause] * (3 if compound else 1)
            kinds += [self.subshell, self.brace_group, self.while_clause, self.for_clause]
            if self.bash:
                kinds += [self.bash_test, self.arith_command, self.bash_for_arith]
        cmd = self.r.choice(kinds)()
        if cmd.startswith(("(", "{")) or cmd.endswith(("fi", "done", "esac", "}", ")", "]]")):
            if self.chance(0.3):
                cmd += " " + self.redirect()
        return cmd

    def simple_command(self):
        out = ""
        for _ in range(self.pick(0, 0, 0, 1, 2)):
            out += self.assignment() + " "
        if self.bash and self.chance(0.1):
            return out + self.bash_array_command()
        name = self.pick("echo", "echo", "printf", "true", "false", ":", "test", "read",
                         "cat", "return", "break", "exit", "call", "show")
        if name == "show":
            if self.depth < 3 and not self.in_bq:
                return out + 'echo "[' + self.nested(self.compound_subst, in_dq=True) + ']"'
            name = "echo"
        if name == "call":
            # A function writes files and standard error, which a pipeline
            # may kill it before or after.
            if not self.functions or self.in_pipe:
                name = "echo"
            else:
                return out + self.r.choice(self.functions) + self.args(2) + self.redirects()
        if name == "return" and not self.in_func or name == "break" and not self.in_loop \
                or name == "exit" and not self.in_sub:
            name = "true"
        if name in ("return", "exit"):
            return f"{out}{name} {self.r.randint(0, 3)}"
        if name == "break":
            return f"{out}{self.pick('break', 'continue')}"
        if name == "printf":
            return f"{out}printf '%s|%s\\n'" + self.args(3) + self.redirects()
        if name == "test":
            return out + self.test_command()
        if name == "read":
            return out + self.read_command()
        if name == "cat":
            return out + self.cat_command()
        if not out and self.chance(0.3):
            return self.assignment()
        return out + name + self.args(4) + self.redirects()

    def args(self, n):
        out = ""
        for _ in range(self.r.randint(0, n)):
            out += self.pick(" ", " ", " \\\n") + self.word()
        return out

    def assignment(self):
        if self.chance(0.3):
            n = self.pick("n1", "n2")
            return f"{n}=$(({n} {self.pick('+', '-', '*', '%')} {self.r.randint(1, 4)}))"
        return self.pick("v1", "v2", "v3") + "=" + self.word()

    def test_command(self):
        return self.pick(
            lambda: f"test -n {self.dq_word()}",
            lambda: f"[ {self.dq_word()} = {self.dq_word()} ]",
            lambda: f"[ \"$n1\" -lt {self.r.randint(0, 6)} ]",
            lambda: f"test -z \"$v3\" -o -f in1",
        )()

    def read_command(self):
        if self.in_bq:
            return "read v1 <in1"
        if self.chance(0.5):
            return f"read -r v1 v2 {self.heredoc()}"
        return "read v1 v2 <in1"

    def cat_command(self):
        if self.in_bq or self.chance(0.2):
            return "cat in1"
        out = "cat " + self.heredoc()
        if self.chance(0.2):
            out += " " + self.heredoc()  # only the last one is read
        return out + self.redirects()

    def redirects(self):
        return "".join(" " + self.redirect() for _ in range(self.pick(0, 0, 0, 1)))

    def redirect(self):
        if self.in_pipe:
            return self.pick("2>/dev/null", "<in1", ">/dev/null")
        return self.pick(f">{self.file()}", f">> {self.file()}", "2>&1", ">&2",
                         f"2>{self.file()}", "<in1", "1>/dev/null")

    def file(self):
        return self.pick("o1", "o2", '"o 3"', "o\\4")

    # Here-documents.
    def heredoc(self):
        delim = self.pick("EOF", "E1", "END_2", "x")
        quote = self.pick("", "", "'", '"', "\\")
        strip = self.chance(0.3)
        spelled = {"": delim, "'": f"'{delim}'", '"': f'"{delim}"', "\\": f"\\{delim}"}[quote]
        if quote == "\\" and self.chance(0.5):
            spelled = delim[0] + "\\" + delim[1:] if len(delim) > 1 else spelled
        tab = "\t" if strip else ""
        body = "".join(tab + self.heredoc_line(quote != "") + "\n" for _ in range(self.r.randint(0, 3)))
        self.pending.append(body + tab + delim + "\n")
        self.heredoc_in_cmdsub = self.heredoc_in_cmdsub or self.in_cmdsub
        return ("<<-" if strip else "<<") + self.pick("", " ") + spelled

    def heredoc_line(self, quoted):
        parts = []
        for _ in range(self.r.randint(1, 4)):
            choice = self.r.randint(0, 6)
            if choice == 0:
                parts.append(self.text(QUOTED_TEXT + "\"'", 8))
            elif choice == 1:
                parts.append(self.pick("$v1", "${v2}", "${v3:-d f}", "$n1", "${#v2}"))
            elif choice == 2:
                parts.append(self.pick("\\$v1", "\\\\", "a\\b", "\\`"))
            elif choice == 3:
                # No newline, so that no line of the body can end it early.
                parts.append(self.pick("$(echo s)", '$(printf %s "$v1")', "`echo b`",
                                       "$(echo $((n1 * 2)))"))
            elif choice == 4:
                parts.append("$((n1 + 2))")
            elif choice == 5:
                parts.append("tail\\\nmore")  # joined to one line unless quoted
            else:
                parts.append(self.text("abc ", 4))
        return "".join(parts).replace("\t", " ")

    # Compound commands.
    def subshell(self):
        body = self.nested(self.compound_list, in_sub=True)
        return "( " + body + ")"

    def brace_group(self):
        return "{ " + self.nested(self.compound_list) + "}"

    def case_clause(self, least=0):
        out = "case " + self.word() + " in" + self.blank()
        items = self.r.randint(least, 3)
        for i in range(items):
            if self.plain:
                out += self.pattern()
            else:
                out += self.pick("", "(") + "|".join(self.pattern() for _ in range(self.r.randint(1, 2)))
            out += ")" + self.blank()
            if self.chance(0.8):
                out += self.nested(self.compound_list)
            last = i == items - 1
            ends = [";;"] + ([";&", ";;&"] if self.bash else [])
            if last and self.chance(0.3):
                out += self.nl() if out[-1] not in "\n" else ""
                continue
            out += self.r.choice(ends) + self.nl()
        return out + "esac"

    def pattern(self):
        pats = ["a*", "?b", "[ab]*", "'a b'", '"$v1"', "*", "ab"]
        if not self.plain:
            pats += ["x|y", "c\\)"]
        if self.bash:
            pats += ["@(ab|c)", "+(a)b", "!(zz)"]
        return self.r.choice(pats)

    def if_clause(self):
        out = "if " + self.reserved_list(condition=True) + "then " + self.reserved_list()
        while self.chance(0.3):
            out += "elif " + self.reserved_list(condition=True) + "then " + self.reserved_list()
        if self.chance(0.5):
            out += "else " + self.reserved_list()
        return out + "fi"

    def while_clause(self):
        k = self.fresh("k")
        word, test = self.pick(("while", "-lt"), ("until", "-ge"))
        out = f"{{ {k}=0; {word} [ ${k} {test} {self.r.randint(1, 3)} ]; do {k}=$(({k} + 1))"
        out += self.sep()
        return out + self.reserved_list(in_loop=True) + "done; }"

    def for_clause(self):
        var = self.fresh("i")
        out = f"for {var} in" + (self.args(3) if self.chance(0.8) else " $v2")
        # dash reads no here-document body at the newline that ends the words.
        out += "; " if self.pending and not self.bash else self.sep()
        out += f'do echo "{var}=${var}"' + self.sep()
        return out + self.reserved_list(in_loop=True) + "done"

    def function_def(self):
        name = self.pick("f", "g_1", "h") + str(len(self.functions))
        shape = "{" if self.plain else self.pick("{", "{", "(")
        if self.bash and shape == "{" and self.chance(0.3):
            head = self.pick(f"function {name} ", f"function {name}() ")
        else:
            head = name + self.pick("() ", " () ", "()\n")
        out = head + shape + f' echo "{name}:$#:$1"' + self.sep()
        out += self.nested(self.compound_list, in_func=True) + ("}" if shape == "{" else ")")
        self.functions.append(name)
        return out

    # Bash's own commands.
    def bash_test(self):
        tests = ['$v1 == a*', '-n "$v2" && $v1 != x', '$v2 =~ ^c', '! -z $v1 || $n1 -lt 3',
                 '$v1 == @(ab|c)', '( $n1 -gt 1 ) && -f in1', '$v1 < b']
        return "[[ " + self.r.choice(tests) + " ]]"

    def arith_command(self):
        return self.pick("(( n1 += 2 ))", "((n2 > 4))", "(( n1 = n2 * 2, n1 % 3 ))")

    def bash_for_arith(self):
        var = self.fresh("j")
        out = f'for (({var} = 0; {var} < 2; {var}++)); do echo "{var}=${var}"' + self.sep()
        return out + self.nested(self.compound_list, in_loop=True) + "done"

    def bash_array_command(self):
        return self.pick(
            lambda: "ar=(" + " ".join(self.array_word() for _ in range(self.r.randint(0, 3))) + ")",
            lambda: f"ar[{self.r.randint(0, 4)}]={self.word()}",
            lambda: "ar+=(" + self.array_word() + ")",
            lambda: 'echo "${ar[@]}" ${#ar[@]} "${ar[1]}" "${!ar[@]}"',
        )()

    # Words.
    def array_word(self):
        return self.nested(self.word, in_array=True)

    def word(self):
        parts = [self.word_part() for _ in range(self.r.randint(1, 3))]
        word = "".join(parts)
        # A word may not start with '#', look like an assignment or be empty.
        if word[0] in "#=~" or not word.replace("\\\n", ""):
            word = "w" + word
        return word

    def word_part(self):
        choice = self.r.randint(0, 11)
        if choice <= 2:
            return self.text(LITERAL, 5).lstrip("=") or "w"
        if choice == 3:
            return "'" + self.text(QUOTED_TEXT + '"\\\n$`', 8) + "'" if not self.in_bq else "'s q'"
        if choice == 4 and not self.in_bq:
            return self.dq_word()
        # Inside $(...) bash misreads '\;' and '\"' in an array's words.
        if choice == 5 and not self.in_bq and not self.in_array:
            return "\\" + self.pick("*", " ", "'", '"', "$", "#", ";", "\\", "\n")
        if choice == 6:
            return self.param()
        if choice == 7 and self.depth < 2:
            return self.nested(self.command_subst)
        if choice == 8:
            return "$((" + self.arith() + "))"
        if choice == 9 and self.bash and not self.in_bq:
            return "$'" + self.pick("a\\tb", "\\x41", "it\\'s", "\\n", "q\"") + "'"
        if choice == 10 and self.bash and not self.in_bq and not self.in_pipe:
            return self.nested(self.process_subst)
        return self.pick("a#b", "x", "%", "1")

    def dq_word(self):
        if self.in_bq:
            return "'s q'"
        parts = []
        for _ in range(self.r.randint(0, 4)):
            choice = self.r.randint(0, 5)
            if choice == 0:
                parts.append(self.text(QUOTED_TEXT + "'\n", 8))
            elif choice == 1:
                parts.append(self.pick("\\\"", "\\\\", "\\$", "\\`", "a\\b", "\\\n"))
            elif choice == 2:
                parts.append(self.param())
            elif choice == 3 and self.depth < 2:
                parts.append(self.nested(self.command_subst, in_dq=True))
            elif choice == 4:
                parts.append("$((" + self.arith() + "))")
            else:
                parts.append(self.pick("$v1", "${v2}", '${v3:-"x y"}'))
        return '"' + "".join(parts) + '"'

    def param(self):
        forms = ["$v1", "${v2}", "${v3:-dflt}", "${v1#a}", "${v2%d}", "${#v2}", "${v3:+set}",
                 "${v1+x}", "${v2##*c}", "${v1%%b*}", "${v3:=v}", "$n1", "$#", "${v3-'q q'}"]
        if self.in_func:
            forms += ["$1", "${2:-none}", "$@"]
        if self.bash:
            forms += ["${v2/c/C}", "${v1^^}", "${v2:1:2}", "${ar[@]}", "${#ar[@]}", "${ar[1]}"]
        return self.r.choice(forms)

    def arith(self):
        return self.pick("1 + 2 * 3", "n1 + n2", "(n1 - 1) % 3", "n2 * 2 - 1", "n1 > 2", "-n1",
                         "n1 == 3 ? 7 : 8", "${#v1} + 1")

    def command_subst(self):
        if self.in_bq or self.chance(0.25) and not self.in_dq:
            return self.backquote()
        saved, self.pending = self.pending, []
        compound, self.compound_next_subst = self.compound_next_subst, False
        inner = self.nested(lambda: self.compound_list(compound_first=compound), in_sub=True,
                            in_cmdsub=True, in_loop=False, in_func=False,
                            heredoc_in_cmdsub=False)
        # The bodies of here-documents in the substitution end before its ')'.
        if self.pending:
            inner += self.nl()
        self.pending = saved
        start = self.pick("$(", "$( ", "$(\n")
        if inner.startswith("("):
            start = "$( "  # '$((' would be arithmetic
        return start + inner + ")"

    def compound_subst(self):
        """A substitution that starts with a compound command."""
        self.compound_next_subst = True
        self.case_after_word = self.chance(0.5)
        try:
            return self.command_subst()
        finally:
            self.case_after_word = False

    def backquote(self):
        if self.in_bq:
            return "\\`echo q\\`"
        saved, self.pending = self.pending, []
        inner = self.nested(self.simple_list, in_bq=True, in_sub=True)
        self.pending = saved
        return "`" + inner + "`"

    def simple_list(self):
        return "; ".join(self.simple_command() for _ in range(self.r.randint(1, 2)))

    def process_subst(self):
        saved, self.pending = self.pending, []
        inner = self.nested(self.compound_list, in_sub=True, in_cmdsub=True, in_pipe=True,
                            heredoc_in_cmdsub=False)
        if self.pending:
            inner += self.nl()
        self.pending = saved
        return ("<( " if inner.startswith("(") else "<(") + inner + ")"


def generate(seed, bash):
    return Gen(seed * 2 + bash, bash, not bash and seed % 2 == 0).script()


if __name__ == "__main__":
    sys.stdout.write(generate(int(sys.argv[1]), "--bash" in sys.argv[2:]))
