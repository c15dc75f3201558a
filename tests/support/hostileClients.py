"""Clients that no honest player is: bodies far over the cap (declared, chunked, with no length),
heads sent a byte a second, connections opened and left idle. What each saw comes back as an
outcome, for the front's test to judge and the load benchmark to count."""
import collections
import select
import socket
import ssl
import threading
import time

CHUNK = 64 * 1024
MB = 1024 * 1024
CLOSED = (OSError, ssl.SSLError)  # a reset, a broken pipe, a TLS alert: the server hung up
# The load benchmark's mix, all from one address.
ATTACKER = "127.0.0.2"
SLOW_HEADS = 40  # more than the 32 requests the board served at once before it bounded them
IDLE_CONNECTIONS = 200
IDLE_SECONDS = 15  # longer than a server should keep a connection that sent nothing
BODY_SENDERS = 2
# Bodies the senders take turns with: how each is sent and its size in KB.
HOSTILE_BODIES = [("chunked", 64 * 1024), ("length", 64 * 1024), ("none", 32 * 1024),
                  ("length", 300)]


class outcome:
    def __init__(self):
        self.status = None  # the answer's status, when one came
        self.sent = 0  # body (or head) bytes the client got out before the answer or the close
        self.closed = False  # the server closed the connection
        self.text = ""  # what was read of the answer

    def __repr__(self):
        return f"status {self.status}, {self.sent} bytes sent, closed {self.closed}"


def opener(port, tlsContext=None):
    """A function that opens a connection from a source address to 127.0.0.1:port. TLS stays at
    1.2, whose session ticket comes inside the handshake: a 1.3 ticket arriving later would look
    like an answer."""
    if tlsContext is not None:
        tlsContext.maximum_version = ssl.TLSVersion.TLSv1_2

    def open_(source, timeout=30):
        sock = socket.create_connection(("127.0.0.1", port), timeout=timeout,
                                        source_address=(source, 0))
        if tlsContext is not None:
            sock = tlsContext.wrap_socket(sock, server_hostname="localhost")
        return sock

    return open_


def readable(sock):
    if isinstance(sock, ssl.SSLSocket) and sock.pending():
        return True
    return bool(select.select([sock], [], [], 0)[0])


def readAnswer(sock, result, seconds=10):
    """Reads the answer's head (or up to the close) into result."""
    sock.settimeout(seconds)
    data = b""
    try:
        while b"\r\n\r\n" not in data:
            part = sock.recv(4096)
            if not part:
                result.closed = True
                break
            data += part
    except socket.timeout:
        pass
    except CLOSED:
        result.closed = True
    result.text = data.decode(errors="replace")
    if result.text.startswith("HTTP/1.1 "):
        result.status = int(result.text[9:12])
    # A final answer ends the exchange: say whether the server also closed.
    if result.status and result.status != 100 and not result.closed:
        try:
            sock.settimeout(2)
            while sock.recv(4096):
                pass
            result.closed = True
        except socket.timeout:
            pass
        except CLOSED:
            result.closed = True
    return result


def pushBody(open_, source, path, total, how, expectContinue=False):
    """A POST of total bytes, declared ("length"), chunked ("chunked") or with no length at all
    ("none"), sent as fast as the server takes it until it answers or hangs up."""
    result = outcome()
    sock = open_(source)
    try:
        head = f"POST {path} HTTP/1.1\r\nHost: localhost\r\n"
        head += {"length": f"Content-Length: {total}\r\n",
                 "chunked": "Transfer-Encoding: chunked\r\n", "none": ""}[how]
        head += "Expect: 100-continue\r\n" if expectContinue else ""
        sock.sendall((head + "\r\n").encode())
        if expectContinue:
            readAnswer(sock, result, seconds=5)
            if result.status != 100:
                return result
        block = b"x" * CHUNK
        while result.sent < total:
            if readable(sock):
                return readAnswer(sock, result)
            sock.sendall(b"%x\r\n%s\r\n" % (CHUNK, block) if how == "chunked" else block)
            result.sent += CHUNK
        sock.sendall(b"0\r\n\r\n" if how == "chunked" else b"")
        return readAnswer(sock, result)
    except CLOSED:
        result.closed = True
        return result
    finally:
        sock.close()


def trickleHead(open_, source, path, everySeconds=1.0, stop=None):
    """A request's head sent a byte at a time, until the server answers or hangs up (or the
    whole head is out, or stop is set)."""
    result = outcome()
    head = (f"GET {path} HTTP/1.1\r\nHost: localhost\r\nUser-Agent: a byte a second\r\n"
            f"Accept: */*\r\n\r\n").encode()
    try:
        sock = open_(source)
    except CLOSED:
        result.closed = True
        return result
    try:
        for byte in head:  # a server that hung up fails the second send after it at the latest
            if stop is not None and stop.is_set():
                break
            sock.sendall(bytes([byte]))
            result.sent += 1
            time.sleep(everySeconds)
        return readAnswer(sock, result, seconds=2 if stop is not None and stop.is_set() else 15)
    except CLOSED:
        result.closed = True
        return result
    finally:
        sock.close()


def holdIdle(port, source, count, seconds, stop=None):
    """Opens count plain connections that send nothing; how many the server closed within
    seconds, or until stop is set (the rest are closed here)."""
    socks = []
    for _ in range(count):
        try:
            socks.append(socket.create_connection(("127.0.0.1", port), timeout=10,
                                                  source_address=(source, 0)))
        except OSError:
            break
    closed = 0
    deadline = time.monotonic() + seconds
    while socks and time.monotonic() < deadline and not (stop and stop.is_set()):
        ready, _, _ = select.select(socks, [], [], 0.5)
        for sock in ready:
            try:
                gone = sock.recv(4096) == b""
            except OSError:
                gone = True
            if gone:
                closed += 1
                socks.remove(sock)
                sock.close()
    for sock in socks:
        sock.close()
    return closed


class hostileMix:
    """The attacker's clients, each in a loop until stopped; what they met, counted."""

    def __init__(self, port, tls):
        self.open = opener(port, tls)
        self.port = port
        self.stop = threading.Event()
        self.met = collections.defaultdict(collections.Counter)
        self.lock = threading.Lock()
        self.threads = [threading.Thread(target=self.slowHeads) for _ in range(SLOW_HEADS)]
        self.threads += [threading.Thread(target=self.bodies, args=(i,))
                         for i in range(BODY_SENDERS)]
        self.threads.append(threading.Thread(target=self.idle))
        for t in self.threads:
            t.start()

    def count(self, kind, result):
        if self.stop.is_set():  # cut short here, not by the server
            return
        what = (f"{result.status}" if result.status else "no answer") + \
            (", closed" if result.closed else "")
        with self.lock:
            self.met[kind][what] += 1

    def slowHeads(self):
        while not self.stop.is_set():
            self.count("a head a byte a second",
                       trickleHead(self.open, ATTACKER, "/api/top", 1.0,
                                                  self.stop))

    def bodies(self, first):
        turn = first
        while not self.stop.is_set():
            how, kb = HOSTILE_BODIES[turn % len(HOSTILE_BODIES)]
            turn += 1
            total = kb * 1024
            try:
                result = pushBody(self.open, ATTACKER, "/api/games/1/recording",
                                                 total, how)
            except OSError:
                result = outcome()
                result.closed = True
            size = f"{kb // 1024} MB" if kb >= 1024 else f"{kb} KB"
            self.count(f"a {size} body, {how}", result)
            self.stop.wait(1)

    def idle(self):
        while not self.stop.is_set():
            closed = holdIdle(self.port, ATTACKER, IDLE_CONNECTIONS, IDLE_SECONDS, self.stop)
            with self.lock:
                self.met[f"{IDLE_CONNECTIONS} idle connections, renewed every {IDLE_SECONDS} s"][
                    f"closed by the server within {IDLE_SECONDS} s"] += closed

    def end(self):
        self.stop.set()
        for t in self.threads:
            t.join(60)
