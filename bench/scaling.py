"""Long and hostile replies: how `tuvo keys list` and `tuvo projects list` scale with the size of
the reply, beside curl fetching the same bytes in the same run. See bench/scaling.sh."""

import grp
import http.server
import os
import pathlib
import pwd
import signal
import ssl
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PORT = int(os.environ.get("TUVO_BENCH_PORT", "18443"))
TIMEOUT = 60  # seconds; a slower run is shown as "> 60 s"
REPLY_BOUND = 64 * 1024 * 1024


def keys_reply(count):
    keys = ",".join(
        '{"key":"AK%018d","description":"Key %d of the build farm","created":%d}'
        % (i, i, 1700000000 + i) for i in range(count))
    return ('{"keys":[%s]}' % keys).encode()


def projects_reply(count):
    projects = ",".join('{"name":"project-%07d","created":%d}' % (i, 1700000000 + i)
                        for i in range(count))
    return ('{"projects":[%s]}' % projects).encode()


def hostile_reply(size):
    """`{"keys":[{},{},...]}` of at most `size` bytes."""
    count = (size - len('{"keys":[]}') + 1) // 3
    return b'{"keys":[' + b"{}," * (count - 1) + b"{}]}"


# (row name, tuvo's command, company, reply): each company is served its own reply.
CASES = [
    *[(f"keys list, {n:,} keys", "keys list", f"keys{n}", "keys", keys_reply(n))
      for n in (1_000, 10_000, 100_000)],
    *[(f"projects list, {n:,} projects", "projects list", f"projects{n}", "projects",
       projects_reply(n)) for n in (1_000, 10_000, 100_000)],
    ("keys list, 160,000 `{}` (480 KB)", "keys list", "hostile480k", "keys",
     hostile_reply(480_010)),
    ("keys list, `{}` up to 63 MiB", "keys list", "hostile63m", "keys",
     hostile_reply(REPLY_BOUND - 1024 * 1024)),
]


class Replies(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    bodies = {}

    def do_GET(self):
        body = self.bodies.get(self.path)
        status = 200 if body is not None else 404
        body = body if body is not None else b'{"error":"not found"}'
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def serve(certs):
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(certs / "server.pem", certs / "server.key")
    server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Replies)
    server.socket = tls.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def run_once(command, env, work):
    """(seconds, CPU seconds, peak RSS in KiB, output) of one run; seconds is None past the
    time-out. CPU time and peak come from /usr/bin/time: a child of this process would count this
    process's memory too."""
    peak_file = work / "peak"
    started = time.perf_counter()
    process = subprocess.Popen(["/usr/bin/time", "-f", "%U %S %M", "-o", str(peak_file), *command],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)  # time and the program it runs
        output, _ = process.communicate()
        return None, None, 0, output
    elapsed = time.perf_counter() - started
    user, system, peak = peak_file.read_text().split()[-3:]
    return elapsed, float(user) + float(system), int(peak), output


def measure(command, env, runs, work):
    """Median seconds, CPU seconds and peak RSS over the runs, and the last output; one run when
    it is slow."""
    times, cpu_times, peaks = [], [], []
    for _ in range(runs):
        seconds, cpu, peak, output = run_once(command, env, work)
        times.append(seconds)
        cpu_times.append(cpu)
        peaks.append(peak)
        if seconds is None or seconds > 5:
            break
    if None in times:
        return None, None, 0, output
    return (statistics.median(times), statistics.median(cpu_times), statistics.median(peaks),
            output)


def shown_time(seconds):
    if seconds is None:
        return f"> {TIMEOUT} s"
    return f"{seconds * 1000:,.0f} ms" if seconds < 10 else f"{seconds:.1f} s"


def shown_times(seconds, cpu):
    """Wall time, and CPU time (user and system) in brackets."""
    if seconds is None:
        return shown_time(None)
    return f"{shown_time(seconds)} ({shown_time(cpu)})"


def shown_peak(kib):
    return f"{kib / 1024:.1f} MiB" if kib else "-"


def shown_size(size):
    return f"{size / 1024 / 1024:.1f} MiB" if size >= 1024 * 1024 else f"{size / 1024:.0f} KiB"


def main():
    programs = [pathlib.Path(p).resolve() for p in sys.argv[1:]]
    runs = int(os.environ.get("TUVO_BENCH_RUNS", "5"))
    work = pathlib.Path(tempfile.mkdtemp())
    certs = work / "certs"
    subprocess.run(["scripts/make-certs.sh", str(certs)], check=True, stdout=subprocess.DEVNULL)
    home = work / "home"
    home.mkdir()
    # tuvo finds its home through the account record: nss_wrapper gives it the temporary one.
    (work / "passwd").write_text(
        f"{pwd.getpwuid(os.getuid()).pw_name}:x:{os.getuid()}:{os.getgid()}:bench:{home}:/bin/sh\n")
    (work / "group").write_text(f"{grp.getgrgid(os.getgid()).gr_name}:x:{os.getgid()}:\n")
    # The static program reads the account record itself, out of nss_wrapper's reach: as root,
    # in the mount namespace of its own that scaling.sh gives it, this script lays the record
    # over the system's.
    if os.geteuid() == 0:
        subprocess.run(["mount", "--bind", str(work / "passwd"), "/etc/passwd"], check=True)
    base_env = {"PATH": os.environ["PATH"], "HOME": str(home), "TZ": "UTC",
                "SSL_CERT_FILE": str(certs / "ca.pem"), "LD_PRELOAD": "libnss_wrapper.so",
                "NSS_WRAPPER_PASSWD": str(work / "passwd"), "NSS_WRAPPER_GROUP": str(work / "group")}
    for _, _, company, kind, reply in CASES:
        Replies.bodies[f"/v1/{company}/{kind}"] = reply
    server = serve(certs)

    # The binary under test is the first argument; the one to compare with, if any, the second.
    timed = [("before", programs[1]), ("after", programs[0])] if len(programs) == 2 else [
        ("tuvo", programs[0])]
    header = ["rows", "reply"]
    for name, _ in timed:
        header += [f"{name}: time (CPU)", f"{name}: peak RSS"]
    header += ["curl: time (CPU)", "curl: peak RSS", "curl -o /dev/null: time",
               f"{timed[-1][0]} / curl"]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * 2 + "---:|" * (len(header) - 2))
    outputs = work / "outputs"
    outputs.mkdir()
    for row, command, company, kind, reply in CASES:
        (home / ".tuvo-io.yaml").write_text(f"company: {company}\nkey: AKBENCH\nsecret: s\n")
        url = f"https://localhost:{PORT}/v1/{company}/{kind}"
        cells = [row, shown_size(len(reply))]
        for name, program in timed:
            seconds, cpu, peak, output = measure([str(program), *command.split()], base_env,
                                                 runs, work)
            (outputs / f"{company}.{name}").write_bytes(output)
            cells += [shown_times(seconds, cpu), shown_peak(peak)]
        tested = seconds
        # curl writes what it fetched where tuvo writes its table: into the pipe this script
        # reads, whose reader a writer of megabytes waits for. Without the output, beside it.
        curl = ["curl", "-sS", "--fail", "--cacert", str(certs / "ca.pem"), url]
        seconds, cpu, peak, _ = measure(curl, base_env, runs, work)
        discarding, _, _, _ = measure(curl[:-1] + ["-o", "/dev/null", url], base_env, runs, work)
        cells += [shown_times(seconds, cpu), shown_peak(peak), shown_time(discarding)]
        cells.append("-" if tested is None or seconds is None else f"{tested / seconds:.2f}")
        print("| " + " | ".join(cells) + " |", flush=True)
    print(f"\noutputs of each run (the last one) in {outputs}")
    server.shutdown()


main()
