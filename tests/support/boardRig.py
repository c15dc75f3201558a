"""What the front's test and the board's load benchmark share: a scratch PostgreSQL cluster, board
processes, and real nginx with the shipped front's configuration in a folder of its own, all on
127.0.0.1 and all gone when they stop."""
import http.client
import os
import pwd
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
POSTGRES_BIN = "/usr/lib/postgresql/15/bin/"
MAKE_FRONT = os.path.join(ROOT, "board", "deploy", "make-nginx-front")
NGINX = shutil.which("nginx") or "/usr/sbin/nginx"
FRONT_NAME = "localhost"  # the certificate's name, and the front's


def waitUntil(ready, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if ready():
            return
        time.sleep(0.05)
    raise RuntimeError(f"{what} within {seconds} s")


def stopProcess(process):
    """SIGTERM, and SIGKILL when that has not ended it in 10 s."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class scratchPostgres:
    """A cluster of its own on a Unix socket in a temporary folder; nothing listens on TCP."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="board-pg-")
        self.asUser = []
        self.user = pwd.getpwuid(os.geteuid()).pw_name
        if os.geteuid() == 0:  # initdb refuses root
            pg = pwd.getpwnam("postgres")
            os.chown(self.folder, pg.pw_uid, pg.pw_gid)
            self.asUser = ["/usr/sbin/runuser", "-u", "postgres", "--"]
            self.user = "postgres"
        data = os.path.join(self.folder, "data")
        self.run(["initdb", "-D", data, "-U", self.user, "--auth=trust", "-E", "UTF8",
                  "--no-sync"])
        self.run(["pg_ctl", "-D", data, "-l", os.path.join(self.folder, "log"), "-w", "-o",
                  f"-k {self.folder} -c listen_addresses='' -c fsync=off", "start"])
        self.url = f"postgresql:///postgres?host={self.folder}&user={self.user}"

    @staticmethod
    def installed():
        return os.path.exists(POSTGRES_BIN + "initdb")

    def run(self, args):
        subprocess.run(self.asUser + [POSTGRES_BIN + args[0]] + args[1:], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def sql(self, statement):
        """Runs one statement in the board's database; its rows as text."""
        done = subprocess.run(self.asUser + [
            "psql", "-h", self.folder, "-U", self.user, "-d", "postgres", "-XAtq",
            "-v", "ON_ERROR_STOP=1", "-c", statement], capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError(f"psql: {done.stderr.strip()}")
        return done.stdout

    def stop(self):
        try:
            self.run(["pg_ctl", "-D", os.path.join(self.folder, "data"), "-m", "immediate",
                      "stop"])
        finally:
            shutil.rmtree(self.folder, ignore_errors=True)


class boardRun:
    """A zuvelo-board on 127.0.0.1 at a port of its choosing, its log in the folder."""

    def __init__(self, program, args, folder, name="board"):
        self.logPath = os.path.join(folder, name + ".log")
        with open(self.logPath, "w") as log:
            self.process = subprocess.Popen([program, "--listen", "127.0.0.1:0"] + args,
                                            stdout=log, stderr=subprocess.STDOUT)
        self.port = None
        mark = "serving http://127.0.0.1:"

        def started():
            if mark in self.log():
                self.port = int(self.log().split(mark, 1)[1].split("/", 1)[0])
            elif self.process.poll() is not None:
                raise RuntimeError(f"the board did not start: {self.log()}")
            return self.port is not None

        waitUntil(started, 15, "the board did not start")

    def log(self):
        with open(self.logPath, errors="replace") as f:
            return f.read()

    def peakKb(self):
        """The board's peak resident memory (VmHWM), in kB."""
        with open(f"/proc/{self.process.pid}/status") as f:
            return next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))

    def stop(self):
        stopProcess(self.process)


def freePort():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class scratchNginx:
    """Real nginx on loopback with the front made by make-nginx-front: a prefix, pid, logs and a
    self-signed certificate in a folder of its own. As root it runs as nobody, as it would."""

    def __init__(self, boardPorts, folder):
        self.folder = tempfile.mkdtemp(prefix="front-", dir=folder)
        self.port, self.httpPort = freePort(), freePort()
        self.certificate = os.path.join(self.folder, "front.pem")
        key = os.path.join(self.folder, "front.key")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                        f"/CN={FRONT_NAME}", "-addext",
                        f"subjectAltName=DNS:{FRONT_NAME},IP:127.0.0.1", "-keyout", key,
                        "-out", self.certificate], check=True, capture_output=True)
        site = os.path.join(self.folder, "site.conf")
        subprocess.run([sys.executable, MAKE_FRONT, "--name", FRONT_NAME, "--certificate",
                        self.certificate, "--key", key, "--listen", f"127.0.0.1:{self.port}",
                        "--http-listen", f"127.0.0.1:{self.httpPort}", "--out", site] +
                       [f"--board=127.0.0.1:{p}" for p in boardPorts], check=True)
        self.errorLog = os.path.join(self.folder, "error.log")
        conf = os.path.join(self.folder, "nginx.conf")
        with open(conf, "w") as out:
            out.write(self.mainConf(site))
        user = {}
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            for path in [self.folder] + [os.path.join(self.folder, f)
                                         for f in os.listdir(self.folder)]:
                os.chown(path, nobody.pw_uid, nobody.pw_gid)
            user = {"user": nobody.pw_uid, "group": nobody.pw_gid, "extra_groups": []}
        command = [NGINX, "-p", self.folder, "-c", conf, "-e", self.errorLog, "-g",
                   "daemon off;"]
        check = subprocess.run(command + ["-t"], capture_output=True, text=True, **user)
        if check.returncode != 0:
            raise RuntimeError(f"nginx -t: {check.stderr}")
        self.process = subprocess.Popen(command, stderr=subprocess.DEVNULL, **user)
        waitUntil(self.listening, 10, "nginx did not listen")

    def mainConf(self, site):
        f = self.folder
        return f"""pid {f}/nginx.pid;
error_log {f}/error.log info;
worker_processes 1;
events {{ worker_connections 4096; }}
http {{
    access_log {f}/access.log;
    client_body_temp_path {f}/body;
    proxy_temp_path {f}/proxy;
    fastcgi_temp_path {f}/fastcgi;
    uwsgi_temp_path {f}/uwsgi;
    scgi_temp_path {f}/scgi;
    include {site};
}}
"""

    def listening(self):
        if self.process.poll() is not None:
            raise RuntimeError(f"nginx ended: {open(self.errorLog).read()}")
        try:
            socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
            return True
        except OSError:
            return False

    def tls(self):
        """A client's TLS context that trusts this front's certificate alone."""
        context = ssl.create_default_context(cafile=self.certificate)
        return context

    def connect(self, source="127.0.0.1", timeout=30):
        return http.client.HTTPSConnection("127.0.0.1", self.port, timeout=timeout,
                                           context=self.tls(), source_address=(source, 0))

    def stop(self):
        stopProcess(self.process)


def record(botRecorder, seed, out):
    """An honest recording of a whole round played for a board on this seed (the program starts
    on a seed of its own and the round is reseeded with the board's as it begins), by the
    headless kit's scripted player, written to out; the score it reaches."""
    done = subprocess.run([botRecorder, "--seed", str(seed ^ 0x9E3779B9), "--round-seed",
                           str(seed), "--out", out], capture_output=True, text=True, cwd=ROOT)
    if done.returncode != 0:
        raise RuntimeError(f"bot_recorder --seed {seed}: {done.stderr.strip()}")
    return int(done.stdout.split("score: ", 1)[1].split()[0])
