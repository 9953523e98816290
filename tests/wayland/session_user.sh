# What the headless desktop sessions share in their set-up (sourced, not run): a session
# folder for the test user, and running the session's inside as that user with a clean
# environment, so that the desktop and the program see what a teacher's login has.
# The test user: sway and GNOME Shell refuse to run as root, and the tests run as root in CI.
session_user=quorvel-e2e

# session_folder PREFIX: makes $session_dir under /tmp with run (the runtime folder),
# tmp, home (with Pictures: the portals write their pictures there and the KDE portal
# answers "cancelled" where it cannot) and out (for the test's own files); removed when
# the calling script exits.
session_folder() {
  session_dir=$(mktemp -d "/tmp/$1.XXXXXX")
  trap 'rm -rf "$session_dir"' EXIT
  mkdir -p "$session_dir/run" "$session_dir/tmp" "$session_dir/home/Pictures" "$session_dir/out"
  chmod 0700 "$session_dir/run"
  chmod 0755 "$session_dir"
}

# session_run [NAME=VALUE...] COMMAND [ARGS...]: runs the command as the test user (made
# if missing, when run as root) with only the session's variables, the given ones
# added. The session's folders are handed to that user first. The words in the array
# session_wrap, if any, come before all that (a mount namespace, say).
session_run() {
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    id "$session_user" >/dev/null 2>&1 ||
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$session_user"
    chown -R "$session_user": "$session_dir/run" "$session_dir/tmp" "$session_dir/home" "$session_dir/out"
    chown "$session_user": "$session_dir"
    as_user=(runuser -u "$session_user" --)
  fi
  "${session_wrap[@]}" "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$session_dir/home" \
    LANG="${SESSION_LANG:-C.UTF-8}" XDG_RUNTIME_DIR="$session_dir/run" TMPDIR="$session_dir/tmp" \
    SESSION_DIR="$session_dir" KEEP_FAILURE="${KEEP_FAILURE:-}" STEPS_TRACE="${STEPS_TRACE:-}" "$@"
}
session_wrap=()
