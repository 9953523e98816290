#!/usr/bin/env python3
# Every word of ours a teacher may read goes through Qt Linguist and has its English:
#  - lupdate reads the sources into a copy of translations/quorvel_en.ts; a text it finds
#    new (no English yet) or gone (English for a text no longer in the program) fails;
#  - every English translation keeps the %1, %2 … of its Chinese and holds no Chinese;
#  - a string literal with Chinese in it outside tr()/QT_TR_NOOP()/QT_TRANSLATE_NOOP()/
#    translate() fails, unless allowed_untranslated.txt names it (font names, file
#    names and file formats that are Chinese whatever the session).
# usage: check_translations.py SOURCE_DIR LUPDATE
#        check_translations.py --scan FILE...   (only the literal scan, for its own test)
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

CJK = re.compile('[\u3000-\u303f\u3400-\u9fff\uf900-\ufaff\uff00-\uffef]')
MARKERS = {'tr', 'QT_TR_NOOP', 'QT_TRANSLATE_NOOP', 'QT_TR_N_NOOP', 'QT_TRANSLATE_N_NOOP', 'translate'}
# The same folders scripts/update-translations.sh hands to lupdate.
SOURCE_FOLDERS = ['app', 'platform', 'scene', 'shapes', 'capture', 'classroom', 'touch', 'lesson', 'resources']
PLACEHOLDER = re.compile(r'%(\d+)')


def literals(text):
    """(line, literal, innermost call) for every string literal outside comments."""
    out = []
    i, n, line = 0, len(text), 1
    calls = []  # the identifier before each open parenthesis
    last = None
    while i < n:
        c = text[i]
        if c == '\n':
            line += 1
            i += 1
            continue
        if text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
            continue
        if text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            line += text.count('\n', i, j)
            i = j
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^(\s]*)\(', text[i:i + 24])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            end = ')' + raw.group(1) + '"'
            j = text.find(end, i + raw.end())
            j = n if j < 0 else j
            out.append((line, text[i + raw.end():j], calls[-1] if calls else None))
            line += text.count('\n', i, j)
            i = j + len(end)
            last = None
            continue
        if c == "'" and 0 < i < n - 1 and text[i - 1].isdigit() and text[i + 1].isalnum():
            i += 1  # a digit separator, as in 1'000'000
            continue
        if c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            if c == '"':
                out.append((line, text[i + 1:j], calls[-1] if calls else None))
            i = j + 1
            last = None
            continue
        if c.isalpha() or c == '_':
            m = re.match(r'\w+', text[i:])
            last = m.group(0)
            i += m.end()
            continue
        if c == '(':
            calls.append(last)
        elif c == ')' and calls:
            calls.pop()
        if not c.isspace():
            last = None
        i += 1
    return out


def load_allowed(path):
    allowed = set()
    with open(path, encoding='utf-8') as f:
        for row in f:
            row = row.rstrip('\n')
            if row.strip() and not row.startswith('#'):
                where, literal = row.split('\t', 1)
                allowed.add((where, literal))
    return allowed


def unmarked(paths, allowed, root=''):
    problems = []
    for path in paths:
        rel = os.path.relpath(path, root) if root else path
        with open(path, encoding='utf-8') as f:
            text = f.read()
        for line, literal, call in literals(text):
            if not CJK.search(literal) or call in MARKERS:
                continue
            if (rel, literal) in allowed or ('*', literal) in allowed:
                continue
            problems.append(f'{rel}:{line}: "{literal[:60]}" is not marked for translation')
    return problems


def messages(ts):
    out = {}
    for context in ET.parse(ts).getroot().iter('context'):
        name = context.findtext('name')
        for m in context.iter('message'):
            t = m.find('translation')
            out[(name, m.findtext('source'))] = (t.text or '', t.get('type'))
    return out


def check_ts(root, lupdate):
    committed_ts = os.path.join(root, 'translations', 'quorvel_en.ts')
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        fresh_ts = os.path.join(tmp, 'check.ts')
        shutil.copy(committed_ts, fresh_ts)
        run = subprocess.run(['bash', os.path.join(root, 'scripts', 'update-translations.sh'), fresh_ts],
                             env=dict(os.environ, LUPDATE=lupdate), stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            return ['scripts/update-translations.sh failed:\n' + run.stdout]
        fresh = messages(fresh_ts)
    committed = messages(committed_ts)
    for (context, source), (english, kind) in sorted(fresh.items()):
        label = f'{context}: "{source[:60]}"'
        if kind == 'unfinished' and (context, source) not in committed:
            problems.append(f'{label} has no English (new text)')
        elif kind == 'unfinished' or not english.strip():
            problems.append(f'{label} has no finished English')
        else:
            if sorted(set(PLACEHOLDER.findall(source))) != sorted(set(PLACEHOLDER.findall(english))):
                problems.append(f'{label}: the English "{english[:60]}" does not keep its %1, %2 …')
            if CJK.search(english):
                problems.append(f'{label}: the English "{english[:60]}" still holds Chinese')
    for (context, source) in sorted(set(committed) - set(fresh)):
        problems.append(f'{context}: "{source[:60]}" is no longer in the program')
    return problems


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    allowed = load_allowed(os.path.join(here, 'allowed_untranslated.txt'))
    if argv[1:2] == ['--scan']:
        problems = unmarked(argv[2:], allowed)
    else:
        root, lupdate = os.path.abspath(argv[1]), argv[2]
        sources = []
        for folder in SOURCE_FOLDERS:
            for d, _, files in os.walk(os.path.join(root, folder)):
                sources += [os.path.join(d, f) for f in sorted(files) if f.endswith(('.cpp', '.h'))]
        problems = unmarked(sorted(sources), allowed, root) + check_ts(root, lupdate)
    for p in problems:
        print('check_translations: ' + p, file=sys.stderr)
    if problems:
        print('check_translations: mark texts with tr()/QT_TRANSLATE_NOOP(), run scripts/update-translations.sh '
              'and write the English in translations/quorvel_en.ts (docs/TRANSLATING.md)', file=sys.stderr)
        return 1
    print('check_translations: every text of ours is marked and has its English')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
