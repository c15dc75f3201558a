"""The front's test, its hostile half: large bodies, slow heads, idle connections and bursts from
one address, each stopped at the front while another address is served; and boards that take a
request and die, to show that nginx passes a GET on to another board but never a POST."""
import http.client
import os
import socket
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import boardRig  # noqa: E402
from hostileClients import MB, holdIdle, opener, pushBody, trickleHead  # noqa: E402

ATTACKER, HONEST = "127.0.0.2", "127.0.0.3"
RECORDING = "/api/games/999999/recording?name=x"
IDLE_CONNECTIONS = 300
SLOW_HEADS = 5
# Over this, a board's peak memory shows it saw a body it should never have seen.
MOST_GROWTH_KB = 24 * 1024


def honestProbe(front, stop, statuses):
    """An honest reader at another address, once every half second while the attacks run."""
    while not stop.is_set():
        conn = front.connect(HONEST, timeout=5)
        try:
            conn.request("GET", "/api/top")
            answer = conn.getresponse()
            answer.read()
            statuses.append(answer.status)
        except (OSError, http.client.HTTPException) as e:
            statuses.append(repr(e))
        finally:
            conn.close()
        stop.wait(0.5)


def bodyCases(open_):
    """name, the attack, and what the front must have done with it."""
    return [
        ("a chunked 64 MB body", lambda: pushBody(open_, ATTACKER, RECORDING, 64 * MB, "chunked"),
         lambda r: (r.status == 413 or r.closed) and r.sent < 64 * MB),
        ("a declared 64 MB body", lambda: pushBody(open_, ATTACKER, RECORDING, 64 * MB, "length"),
         lambda r: (r.status == 413 or r.closed) and r.sent < 64 * MB),
        ("a declared 64 MB body asking 100-continue",
         lambda: pushBody(open_, ATTACKER, RECORDING, 64 * MB, "length", expectContinue=True),
         lambda r: r.status == 413 and "100 Continue" not in r.text and r.sent == 0),
        ("a 257 KB body", lambda: pushBody(open_, ATTACKER, RECORDING, 257 * 1024, "length"),
         lambda r: r.status == 413 or r.closed),
        # nginx takes a POST with no length for one with no body, and passes that on: from
        # an address of its own, so that the attacker's is seen by no board.
        ("a 32 MB body with no length",
         lambda: pushBody(open_, "127.0.0.6", RECORDING, 32 * MB, "none"),
         lambda r: r.sent < 32 * MB and r.status != 202),
    ]


def runAll(front, boards, check):
    open_ = opener(front.port, front.tls())
    peaks = [b.peakKb() for b in boards]
    stop, probes = threading.Event(), []
    prober = threading.Thread(target=honestProbe, args=(front, stop, probes))
    prober.start()
    cases = bodyCases(open_)
    with ThreadPoolExecutor(len(cases) + SLOW_HEADS + 1) as pool:
        idle = pool.submit(holdIdle, front.port, ATTACKER, IDLE_CONNECTIONS, 30)
        slow = [pool.submit(trickleHead, open_, ATTACKER, "/api/top") for _ in range(SLOW_HEADS)]
        bodies = [(name, pool.submit(attack), good) for name, attack, good in cases]
        for name, future, good in bodies:
            result = future.result()
            check(good(result), f"{name}: stopped at the front ({result})")
        results = [f.result() for f in slow]
        check(all(r.closed and r.status in (None, 408) and r.sent < 40 for r in results),
              f"{SLOW_HEADS} heads sent a byte a second: closed ({results})")
        closed = idle.result()
        check(closed == IDLE_CONNECTIONS,
              f"{IDLE_CONNECTIONS} idle connections closed by the front: {closed}")
    stop.set()
    prober.join()
    check(len(probes) >= 5 and all(s == 200 for s in probes),
          f"another address served all along: {probes}")
    growth = [b.peakKb() - p for b, p in zip(boards, peaks)]
    check(all(g < MOST_GROWTH_KB for g in growth) and
          not any(ATTACKER in b.log() for b in boards),
          f"no board saw a request of the attacker's: peaks grew {growth} kB")
    burstFromOneAddress(front, check)
    connectionsFromOneAddress(front, check)


def burstFromOneAddress(front, check):
    """120 requests pipelined on one connection, so that they arrive faster than the limit
    refills however slow the machine."""
    sock = opener(front.port, front.tls())("127.0.0.4")
    sock.sendall(b"GET /api/top HTTP/1.1\r\nHost: localhost\r\n\r\n" * 120)
    answers = b""
    try:
        while answers.count(b"HTTP/1.1 ") < 120 and (part := sock.recv(65536)):
            answers += part
    except OSError:
        pass
    sock.close()
    text = answers.decode(errors="replace")
    answered, refused = text.count("HTTP/1.1 200"), text.count("HTTP/1.1 429")
    check(answered >= 40 and refused >= 40 and "Retry-After: 1" in text and
          "too many requests from this address" in text,
          f"a burst of 120 requests from one address: {answered} answered, {refused} refused")
    conn = front.connect(HONEST, timeout=5)
    conn.request("GET", "/api/top")
    check(conn.getresponse().status == 200, "while another address is served")
    conn.close()


def connectionsFromOneAddress(front, check):
    """Requests held open (a body announced and never sent) from one address: past the cap the
    front answers 429 at once."""
    open_ = opener(front.port, front.tls())
    held = []
    for _ in range(20):
        sock = open_("127.0.0.5")
        sock.sendall(f"POST {RECORDING} HTTP/1.1\r\nHost: localhost\r\nContent-Length: 1000\r\n"
                     f"\r\n".encode())
        held.append(sock)
        time.sleep(0.05)
    refused = 0
    for sock in held:
        sock.settimeout(0.5)
        try:
            refused += sock.recv(4096).startswith(b"HTTP/1.1 429")
        except (socket.timeout, OSError):
            pass
    check(refused == 4, f"20 requests held open from one address: {refused} refused (cap 16)")
    for sock in held:
        sock.close()


class droppingBoard:
    """Stands in for a board that takes a request whole and dies before it answers."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.seen = []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                conn, _ = self.listener.accept()
            except OSError:
                return
            with conn:
                conn.settimeout(5)
                data = b""
                while b"\r\n\r\n" not in data and (part := conn.recv(65536)):
                    data += part
                if data:
                    self.seen.append(data.split(b" ", 1)[0].decode())

    def refuse(self):
        if self.listener.fileno() >= 0:
            self.listener.shutdown(socket.SHUT_RDWR)  # wakes the accept, which a close would not
            self.listener.close()


def postNeverSentTwice(folder, check, fronts):
    cases = [  # name, request, the first board refuses connections, what each board saw
        ("a GET a board dropped goes on to the other", "GET", False, [["GET"], ["GET"]]),
        ("a POST a board dropped is never sent to another", "POST", False, None),
        ("a POST a board would not connect for goes on to the other", "POST", True, [[], ["POST"]]),
    ]
    for name, method, refuse, expected in cases:
        boards = [droppingBoard(), droppingBoard()]
        if refuse:
            boards[0].refuse()
        front = boardRig.scratchNginx([b.port for b in boards], folder)
        fronts.append(front)
        conn = front.connect()
        conn.request(method, "/api/games", body=b"" if method == "POST" else None)
        status = conn.getresponse().status
        conn.close()
        front.stop()
        seen = [b.seen for b in boards]
        if expected is None:
            good = sorted(seen) == [[], ["POST"]]
        else:
            good = seen == expected or seen == expected[::-1] and not refuse
        check(status == 503 and good, f"{name}: {status}, the boards saw {seen}")
        for b in boards:
            b.refuse()
