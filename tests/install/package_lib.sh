# Shared by the package build tests: a clean copy of the sources, as a fresh clone
# would have them (tracked and new files, nothing ignored such as build folders).
# usage: copy_sources SOURCE_DIR DEST_DIR
copy_sources() {
  local from=$1 to=$2
  mkdir -p "$to"
  if git -C "$from" rev-parse --show-toplevel >/dev/null 2>&1; then
    (cd "$from" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      xargs -0 cp --parents -P -t "$to")
  else
    # Not a git checkout (or one git will not read): everything but what .gitignore lists.
    (cd "$from" && tar --exclude='./build*' --exclude='./obj-*' --exclude='./.git' --exclude='./.cache' \
      --exclude='./out' --exclude='./debian/.debhelper' --exclude='./debian/quorvel' --exclude='./debian/files' \
      --exclude='./debian/*.substvars' --exclude='./debian/debhelper-build-stamp' -cf - .) | tar -xf - -C "$to"
  fi
}
