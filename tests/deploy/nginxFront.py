#!/usr/bin/env python3
"""The shipped nginx front, run for real on 127.0.0.1 before two boards on one scratch PostgreSQL:
one name for the page, the API and the ranking; the client's address forwarded; the large-body
and slow-client attacks stopped at the front; honest games accepted exactly once while a board is
killed in the middle of a check; and a POST never sent to a second board.

Usage: nginxFront.py BOARD_PROGRAM REPLAY_PROGRAM BOT_RECORDER
Exit status 77 (skipped) when nginx, openssl or PostgreSQL 15 is not installed."""
import json
import os
import shutil
import subprocess
import socket
import sys
import tempfile
import threading
import time
import traceback
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import boardRig  # noqa: E402
import frontAttacks  # noqa: E402

PLAYED_MS = 60 * 1000  # issues moved back this far: a little more than a bot round takes to play
HONEST_GAMES = 8
failures = []


def check(good, what):
    print(("ok    " if good else "FAIL  ") + what, flush=True)
    if not good:
        failures.append(what)


def request(front, method, path, source="127.0.0.3", body=None, headers=None):
    """One request on a connection of its own: status, headers and the body (JSON when it is)."""
    conn = front.connect(source)
    try:
        conn.request(method, path, body=body, headers=headers or {})
        answer = conn.getresponse()
        data = answer.read()
        try:
            data = json.loads(data)
        except ValueError:
            pass
        return answer.status, {k.lower(): v for k, v in answer.getheaders()}, data
    finally:
        conn.close()


def oneName(front):
    status, headers, body = request(front, "GET", "/")
    check(status == 200 and headers.get("content-type", "").startswith("text/html"),
          f"the ranking at / ({status})")
    status, headers, body = request(front, "GET", "/play/")
    check(status == 200 and b"front's page" in body and "x-zuvelo-board" in headers,
          f"the page at /play/, marked as the board's ({status})")
    status, _, body = request(front, "GET", "/api/top")
    check(status == 200 and body == [], f"the API at /api/ ({status} {body})")
    status, _, _ = request(front, "GET", "/metrics")
    check(status == 404, f"a board's metrics are not served to the internet ({status})")
    plain = socket.create_connection(("127.0.0.1", front.httpPort), timeout=10)
    plain.sendall(b"GET /play/ HTTP/1.1\r\nHost: localhost\r\n\r\n")
    head = plain.recv(4096).decode(errors="replace")
    plain.close()
    check(head.startswith("HTTP/1.1 308") and
          f"Location: https://localhost:{front.port}/play/" in head,
          "plain HTTP is pointed to HTTPS")


def settingsRefused():
    """Settings that would break out of their directive, or name what nginx cannot use."""
    good = {"--name": "board.example.org", "--certificate": "/etc/ssl/board.pem",
            "--key": "/etc/ssl/board.key", "--board": "127.0.0.1:8080"}
    cases = [("--name", "board.example.org; return 200"), ("--name", "a b"),
             ("--certificate", "board.pem"), ("--key", "/etc/ssl/k\"ey"),
             ("--board", "127.0.0.1"), ("--board", "8080"), ("--board", "127.0.0.1:8080 backup"),
             ("--board", "127.0.0.1:70000"), ("--listen", "443 ssl; include /x"),
             ("--http-listen", "$port")]
    for option, value in cases:
        args = [a for k, v in dict(good, **{option: value}).items() for a in (k, v)]
        done = subprocess.run([sys.executable, boardRig.MAKE_FRONT] + args, capture_output=True,
                              text=True)
        check(done.returncode != 0 and not done.stdout and "make-nginx-front:" in done.stderr,
              f"make-nginx-front refuses {option} {value!r}: {done.stderr.strip()}")


def forwardedFor(front, boards):
    request(front, "GET", "/api/top?limit=3", source="127.0.0.7",
            headers={"X-Forwarded-For": "203.0.113.9"})
    logs = "".join(b.log() for b in boards)
    check("127.0.0.7" in logs and "203.0.113.9" not in logs,
          "the boards see the client's address, never what it wrote in X-Forwarded-For")


def replayChildren(pid):
    """The processes whose parent is pid: the board's replays under way."""
    children = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        children.append(int(entry))
            except (OSError, IndexError, ValueError):
                pass
    return children


def killWhileChecking(board, sent, killed):
    """SIGKILL for the board as soon as it runs a replay, once the recordings are in."""
    sent.wait(60)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and board.process.poll() is None:
        if replayChildren(board.process.pid):
            board.process.kill()
            board.process.wait()
            killed.set()
            return
        time.sleep(0.02)


def makeGames(front, cluster, botRecorder, folder):
    games = []
    for i in range(HONEST_GAMES):
        status, _, body = request(front, "POST", "/api/games", source=f"127.0.1.{i + 1}")
        if status != 200:
            raise RuntimeError(f"no game issued through the front: {status} {body}")
        games.append({"source": f"127.0.1.{i + 1}", "game": body["game"], "seed": body["seed"],
                      "token": body["token"]})

    def record(g):
        out = os.path.join(folder, f"game-{g['game']}.zrec")
        g["score"] = boardRig.record(botRecorder, g["seed"], out)
        with open(out, "rb") as f:
            g["recording"] = f.read()

    with ThreadPoolExecutor(os.cpu_count()) as pool:
        list(pool.map(record, games))
    ids = ",".join(str(g["game"]) for g in games)
    cluster.sql(f"UPDATE games SET issued_ms = issued_ms - {PLAYED_MS}, "
                f"expires_ms = expires_ms - {PLAYED_MS} WHERE id IN ({ids})")
    return games


def send(front, g):
    path = f"/api/games/{g['game']}/recording?name=Player{g['source']}"
    status, _, body = request(front, "POST", path, source=g["source"], body=g["recording"],
                              headers={"Content-Type": "application/octet-stream",
                                       "Authorization": f"Bearer {g['token']}"})
    return status, body


def verdictOf(front, g):
    deadline = time.monotonic() + 120
    while time.monotonic() < deadline:
        status, _, body = request(front, "GET", f"/api/games/{g['game']}", source=g["source"])
        if status == 200 and body.get("state") not in ("checking", "issued"):
            return body
        time.sleep(0.3)
    return body


def honestGamesWithAKilledBoard(front, boards, cluster, botRecorder, folder):
    games = makeGames(front, cluster, botRecorder, folder)
    late = games.pop()  # sent once a board is gone
    sent, killed = threading.Event(), threading.Event()
    killer = threading.Thread(target=killWhileChecking, args=(boards[0], sent, killed))
    killer.start()
    statuses = [send(front, g)[0] for g in games]
    sent.set()
    check(statuses == [202] * len(games), f"every recording taken through the front {statuses}")
    killer.join()
    check(killed.is_set(), "a board was killed while it ran a replay")
    status, body = send(front, late)
    check(status == 202,
          f"a recording sent after the kill goes to the board left ({status} {body})")
    games.append(late)
    for g in games:
        v = verdictOf(front, g)
        check(v.get("state") == "accepted" and v.get("score") == g["score"],
              f"game {g['game']} accepted with its score {g['score']}: {v}")
    _, _, top = request(front, "GET", "/api/top?limit=100")
    listed = [entry["game"] for entry in top] if isinstance(top, list) else []
    check(sorted(listed) == sorted(g["game"] for g in games),
          f"the ranking holds every honest game exactly once: {sorted(listed)}")


def slowReplay(replayProgram, folder):
    """The real replay a second late, so that a kill finds checks under way: a script that
    needs nothing of its environment, which a board may give its replays empty."""
    path = os.path.join(folder, "slowReplay")
    with open(path, "w") as f:
        f.write(f'#!/bin/sh\n/bin/sleep 1\nexec "{os.path.abspath(replayProgram)}" "$@"\n')
    os.chmod(path, 0o755)
    return path


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    boardProgram, replayProgram, botRecorder = sys.argv[1:]
    missing = [p for p in ("nginx", "openssl") if not shutil.which(p, path=os.environ.get(
        "PATH", "") + ":/usr/sbin")]
    if missing or not boardRig.scratchPostgres.installed():
        print(f"skipped: not installed: {missing or 'PostgreSQL 15'}")
        sys.exit(77)
    folder = tempfile.mkdtemp(prefix="nginx-front-test-")
    os.chmod(folder, 0o755)  # nginx, as nobody, reaches its own folder inside
    pageFolder = os.path.join(folder, "page")
    os.mkdir(pageFolder)
    with open(os.path.join(pageFolder, "index.html"), "w") as f:
        f.write("<!doctype html><title>the front's page</title>\n")
    cluster = boardRig.scratchPostgres()
    boards, fronts = [], []
    try:
        args = ["--database", cluster.url, "--trust-proxy", "--replay-program",
                slowReplay(replayProgram, folder),
                "--workers", "1", "--check-seconds", "5", "--page", pageFolder]
        boards = [boardRig.boardRun(boardProgram, args, folder, f"board{i}") for i in range(2)]
        fronts.append(boardRig.scratchNginx([b.port for b in boards], folder))
        front = fronts[0]
        settingsRefused()
        oneName(front)
        forwardedFor(front, boards)
        frontAttacks.runAll(front, boards, check)
        honestGamesWithAKilledBoard(front, boards, cluster, botRecorder, folder)
        frontAttacks.postNeverSentTwice(folder, check, fronts)
    except Exception:  # the logs below say more than the trace alone
        traceback.print_exc()
        check(False, "the test ran to its end")
    finally:
        for process in fronts + boards:
            process.stop()
        if failures:
            for b in boards:
                print(f"--- {b.logPath}\n{b.log()[-6000:]}")
            for f in fronts:
                print(f"--- {f.errorLog}\n{open(f.errorLog, errors='replace').read()[-4000:]}")
        cluster.stop()
        shutil.rmtree(folder, ignore_errors=True)
    print(f"{len(failures)} failed" if failures else "all passed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
