#!/usr/bin/python3
"""The real solvo-designer on a real X server (Xvfb): it starts with a throw-away home,
shows the splash and then the project browser, and ends cleanly when the user presses
Alt+S ("&Stäng") or Alt+C ("&Close"). Screenshots of the screen are written for the eye.

    designer_xvfb.py <solvo-designer> <solvo-cli> <screenshot folder>

Runs each case under its own `xvfb-run`: Swedish and English, at 1280x720 and at
QT_SCALE_FACTOR=2 on a screen twice as large.
"""
import os
import subprocess
import sys
import tempfile
import time

CASES = [
    # language, close key, scale, screen
    ("sv", "alt+s", "1", "1280x720"),
    ("en", "alt+c", "1", "1280x720"),
    ("sv", "alt+s", "2", "2560x1440"),
    ("en", "alt+c", "2", "2560x1440"),
]
TITLES = {"sv": "Projekt & Aggregat", "en": "Projects & Units"}


def run(cmd, env=None, timeout=30):
    return subprocess.run(cmd, env=env, timeout=timeout, capture_output=True, text=True)


def prepare_home(cli, root, lang):
    home = os.path.join(root, "home")
    config = os.path.join(root, "config")
    os.makedirs(os.path.join(home, "Data", "User"), exist_ok=True)
    os.makedirs(os.path.join(config, "Solvo"), exist_ok=True)
    env = dict(os.environ, XDG_CONFIG_HOME=config, SOLVO_HOME=home)
    for project, aggregates in (("Kv. Eken", ["LA 01 Kontor", "LA 02 Kök"]), ("Skolan Norra", []),
                                ("Sjukhus hus 4", ["TA 1"])):
        r = run([cli, "--home", home, "project", "new", project, "--user", "Anna"], env)
        assert r.returncode == 0, r.stderr
        for a in aggregates:
            r = run([cli, "--home", home, "agg", "new", project, a], env)
            assert r.returncode == 0, r.stderr
    # The settings the program reads: language and the last selection.
    with open(os.path.join(config, "Solvo", "Solvo Designer.ini"), "a", encoding="utf-8") as f:
        f.write("[General]\nLangCode=%s\n[CONFIG]\nLAST_PROJ=Kv. Eken\nLAST_AGG=LA 02 K\u00f6k\n" % lang)
    return home, config


def inner(designer, cli, shots, lang, key, scale):
    """Runs on the X server that xvfb-run started."""
    with tempfile.TemporaryDirectory() as root:
        home, config = prepare_home(cli, root, lang)
        env = dict(os.environ, SOLVO_HOME=home, XDG_CONFIG_HOME=config, QT_QPA_PLATFORM="xcb",
                   QT_SCALE_FACTOR=scale, LANGUAGE="sv", TMPDIR=root)
        env.pop("QT_QPA_PLATFORMTHEME", None)
        start = time.monotonic()
        proc = subprocess.Popen([designer], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            found = run(["xdotool", "search", "--sync", "--onlyvisible", "--name", TITLES[lang]], timeout=20)
            assert found.returncode == 0 and found.stdout.strip(), "the browser did not appear: " + found.stderr
            shown = time.monotonic() - start
            tag = "%s_%sx" % (lang, scale)
            run(["import", "-window", "root", os.path.join(shots, "desktop_%s_splash.png" % tag)])
            time.sleep(3.5)  # the splash closes by itself after three seconds
            run(["import", "-window", "root", os.path.join(shots, "desktop_%s.png" % tag)])
            # The keys go to the browser, as when the user has clicked into it.
            wid = found.stdout.split()[0]
            run(["xdotool", "windowfocus", "--sync", wid])
            pressed = time.monotonic()
            run(["xdotool", "key", key])
            rc = proc.wait(timeout=10)
            ended = time.monotonic() - pressed
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        err = proc.stderr.read()
        assert rc == 0, "exit status %d: %s" % (rc, err)
        assert ended < 5, "took %.1f s to end" % ended
        # The last selection was written back on closing.
        with open(os.path.join(config, "Solvo", "Solvo Designer.ini"), encoding="utf-8") as f:
            ini = f.read()
        assert "LAST_PROJ=Kv. Eken" in ini, ini
        print("%s: browser after %.2f s, ended %.2f s after %s" % (tag, shown, ended, key))


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--inner":
        inner(*sys.argv[2:])
        return
    designer, cli, shots = sys.argv[1:4]
    os.makedirs(shots, exist_ok=True)
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    failed = 0
    for lang, key, scale, screen in CASES:
        r = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 %sx24" % screen, sys.executable, __file__, "--inner",
                            designer, cli, shots, lang, key, scale], env=env, capture_output=True, text=True,
                           timeout=120)
        sys.stdout.write(r.stdout)
        if r.returncode != 0:
            failed += 1
            sys.stdout.write(r.stderr)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
