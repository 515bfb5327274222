#!/usr/bin/env python3
"""Runs the Windows start-up probes (bench/win32) under Wine and prints a second table: the
program's window beside a bare Win32 window of its size and beside a reference window that
does the start-up's job with nothing of the program, measured in the same run; then the
program idle, after its start-up and after a search and a check.

    bench/run_windows.py [WINDOWS_BUILD_DIR [LINUX_BUILD_DIR]]

./dev bench runs it on build-windows/ (the probes, orvane.exe) and build/ (the stub service
that answers the program's start-up requests), inside a throwaway Wine prefix on a private
screen with its wineserver already running: WINEPREFIX and DISPLAY must be set.
ORVANE_BENCH_IDLE_SECONDS sets the length of each idle period (default 20 s).
"""
import os
import selectors
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_suite import ROOT, load, machine, ms, print_table, steal_ms, verdict  # noqa: E402

WINE64 = "/usr/lib/wine/wine64"
STRIP = "x86_64-w64-mingw32-strip"
RUNS = 15
# The program's own waits before its window is shown: two wait_responsive(100).
WAITS_MS = 200
# A probe that has not answered by then is stuck (no screen, a dialog nobody closes).
PROBE_TIMEOUT_S = 60
# The memory goal against the reference window: within 3 MiB and within 10 %.
GOAL_KIB, GOAL_SHARE = 3 * 1024, 0.10
IDLE_S = int(os.environ.get("ORVANE_BENCH_IDLE_SECONDS", "20"))


def fail(message):
    sys.exit(f"run_windows: {message}")


def wine_version():
    done = subprocess.run([WINE64, "--version"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
    return done.stdout.strip() or "unknown"


class Stub:
    """The Linux stub service on a free loopback port; its log tells what was asked."""

    def __init__(self, linux_build, work):
        program = os.path.join(linux_build, "tools", "stub-service", "orvane-stub")
        if not os.access(program, os.X_OK):
            fail(f"{program} is missing: build the Linux build first (./dev build)")
        self.log_path = os.path.join(work, "stub.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            [program, "--port", "0", "--data",
             os.path.join(ROOT, "tools", "stub-service", "catalogue.tsv")],
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            first = self.lines()[:1]
            if first and first[0].startswith("listening on "):
                self.host = "http://" + first[0].split()[2]
                return
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        self.stop()
        fail(f"the stub service did not start: {open(self.log_path).read()!r}")

    def lines(self):
        with open(self.log_path) as f:
            return f.read().splitlines()

    def version_requests(self):
        return sum(1 for text in self.lines() if text.startswith("GET /version.txt "))

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.log.close()


def run_probe(exe, args, work):
    """Spawns wine64 on the probe and times it to the first byte of its one line, less the
    probe's own settle after its first paint. Returns (first paint ms, working set KiB)."""
    errors_path = os.path.join(work, "probe-stderr")
    # Standard error in a file and the line read only to its end: a Wine service the probe
    # starts may keep the pipes open after the probe has gone.
    with open(errors_path, "w+b") as errors:
        started = time.monotonic_ns()
        child = subprocess.Popen([WINE64, exe] + args, stdout=subprocess.PIPE, stderr=errors)
        selector = selectors.DefaultSelector()
        selector.register(child.stdout, selectors.EVENT_READ)
        first_byte_ns = None
        output = b""
        deadline = time.monotonic() + PROBE_TIMEOUT_S
        while b"\n" not in output and time.monotonic() < deadline:
            if not selector.select(timeout=max(0.0, deadline - time.monotonic())):
                continue
            chunk = os.read(child.stdout.fileno(), 4096)
            if not chunk:
                break
            if first_byte_ns is None:
                first_byte_ns = time.monotonic_ns()
            output += chunk
        selector.close()
        child.stdout.close()
        try:
            status = child.wait(timeout=PROBE_TIMEOUT_S if first_byte_ns else 0.1)
        except subprocess.TimeoutExpired:
            child.kill()
            status = child.wait()
        errors.seek(0)
        text = errors.read().decode(errors="replace")
    name = os.path.basename(exe)
    if first_byte_ns is None:
        fail(f"{name} printed nothing in {PROBE_TIMEOUT_S} s (exit status {status}; "
             f"is DISPLAY a running screen?) {text}")
    words = output.decode(errors="replace").split()
    if status != 0 or len(words) != 3 or words[0] != "painted":
        fail(f"{name} exited with {status} after {output!r} {text}")
    return (first_byte_ns - started) / 1e6 - float(words[2]), int(words[1])


def process_counters(pid):
    """Per thread of a Linux process: its processor time (ns, schedstat) and its voluntary
    context switches. Under Wine the Windows program is that process, so these count its
    wake-ups."""
    threads = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                cpu_ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        threads[task] = (cpu_ns, int(line.split()[1]))
        except OSError:
            pass  # a thread that ended meanwhile
    return threads


def between(first, last):
    """Processor time (ms) and wake-ups from one sample to a later one, over the threads
    alive at both (one that ended meanwhile takes its counts with it)."""
    both = [task for task in first if task in last]
    cpu_ms = sum(last[t][0] - first[t][0] for t in both) / 1e6
    return cpu_ms, sum(last[t][1] - first[t][1] for t in both)


def run_idle(exe, host, work):
    """startup_probe's idle mode: the counters over its two idle periods, (cpu ms, wake-ups)
    just shown and (cpu ms, wake-ups) after a search and a check."""
    errors_path = os.path.join(work, "idle-stderr")
    with open(errors_path, "w+b") as errors:
        child = subprocess.Popen([WINE64, exe, host, "idle", str(IDLE_S)], stdout=subprocess.PIPE,
                                 stderr=errors)
        # The probe holds still for 300 ms after each line, so the counters read on it
        # close the period.
        samples = []
        for word in ("idle", "busy", "idle", "done"):
            line = child.stdout.readline().decode(errors="replace").strip()
            if line != word:
                break
            samples.append(process_counters(child.pid))
        try:
            status = child.wait(timeout=PROBE_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            child.kill()
            status = child.wait()
        errors.seek(0)
        text = errors.read().decode(errors="replace")
    if len(samples) != 4 or status != 0:
        fail(f"{os.path.basename(exe)} idle run ended with {status} after "
             f"{len(samples)} of its 4 lines {text}")
    return between(samples[0], samples[1]), between(samples[2], samples[3])


def stripped(exe, work):
    copy = os.path.join(work, "stripped-" + os.path.basename(exe))
    done = subprocess.run([STRIP, "-o", copy, exe], stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        fail(f"{STRIP} failed on {exe}: {done.stderr}")
    return copy


def kib(size):
    return f"{size / 1024:,.0f} KiB"


def mib(size_kib):
    return f"{size_kib / 1024:.1f} MiB"


def plus(text, value):
    return ("+" if value >= 0 else "") + text


def spread(values):
    return f"{ms(min(values))} to {ms(max(values))}"


def main():
    windows_build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1
                                    else os.path.join(ROOT, "build-windows"))
    linux_build = os.path.abspath(sys.argv[2] if len(sys.argv) > 2
                                  else os.path.join(ROOT, "build"))
    if not os.access(WINE64, os.X_OK):
        fail(f"{WINE64} is missing: install wine64 (./dev bench does)")
    if shutil.which(STRIP) is None:
        fail(f"{STRIP} is missing: install binutils-mingw-w64-x86-64 (./dev bench does)")
    for name in ("WINEPREFIX", "DISPLAY"):
        if not os.environ.get(name):
            fail(f"{name} is not set: run it through ./dev bench, which makes a Wine prefix "
                 "and a screen")
    probes = os.path.join(windows_build, "bench", "win32")
    exes = {
        "bare": os.path.join(probes, "bare_window_probe.exe"),
        "reference": os.path.join(probes, "reference_window_probe.exe"),
        "program": os.path.join(probes, "startup_probe.exe"),
    }
    shipped_exe = os.path.join(windows_build, "win32", "orvane.exe")
    for exe in list(exes.values()) + [shipped_exe]:
        if not os.path.isfile(exe):
            fail(f"{exe} is missing: build {windows_build} with ORVANE_BUILD_BENCH=ON")

    work = tempfile.mkdtemp(prefix="orvane-bench-windows-")
    # Run stripped, as orvane.exe ships: Wine reads a PE image whole, debug sections too (the
    # program's probe would carry 4.3 MiB of them).
    for which, exe in list(exes.items()):
        exes[which] = stripped(exe, work)
    stub = Stub(linux_build, work)
    args = {"bare": [], "reference": [stub.host], "program": [stub.host]}
    try:
        load_before = load()
        steal_before = steal_ms()
        # One unrecorded run each: the exe and Wine's DLLs into the page cache.
        for which, exe in exes.items():
            run_probe(exe, args[which], work)
        requests_before = stub.version_requests()
        shown_ms = {which: [] for which in exes}
        used_kib = {which: [] for which in exes}
        names = list(exes)
        for i in range(RUNS):
            print(f"Wine start-up run {i + 1} of {RUNS}", file=sys.stderr, flush=True)
            # Interleaved, the order turned each round: a slow spell of the machine hits all.
            for which in names[i % 3:] + names[:i % 3]:
                shown, kib_used = run_probe(exes[which], args[which], work)
                shown_ms[which].append(shown)
                used_kib[which].append(kib_used)
        served = stub.version_requests() - requests_before
        if served != 2 * RUNS:
            fail(f"the stub service answered {served} version requests for {RUNS} program "
                 f"and {RUNS} reference start-ups: they did not start as the program does")
        print(f"Wine idle periods of {IDLE_S} s", file=sys.stderr, flush=True)
        idle_start, idle_after = run_idle(exes["program"], stub.host, work)
        steal = steal_ms() - steal_before
        load_after = load()
    finally:
        stub.stop()

    program, bare, reference = (statistics.median(shown_ms[w])
                                for w in ("program", "bare", "reference"))
    program_rss, bare_rss, reference_rss = (statistics.median(used_kib[w])
                                            for w in ("program", "bare", "reference"))
    shipped_size = os.path.getsize(stripped(shipped_exe, work))
    bare_size = os.path.getsize(exes["bare"])
    shutil.rmtree(work, ignore_errors=True)

    more_ms, more_size = program - bare, shipped_size - bare_size
    beyond_reference = program_rss - reference_rss
    allowed = min(GOAL_KIB, GOAL_SHARE * reference_rss)
    idle_rows = []
    for label, (cpu, wakes) in (("just shown", idle_start),
                                ("after a search and a check", idle_after)):
        idle_rows.append((f"Idle under Wine {IDLE_S} s, {label}",
                          f"{cpu:.1f} ms CPU ({cpu / IDLE_S / 10:.3f}%)",
                          f"{wakes / IDLE_S:.1f} wake-ups/s ({wakes} voluntary switches)", "", ""))
    # As idle as before the first search: no more than one wake-up a second above it.
    quiet = idle_after[1] <= idle_start[1] + IDLE_S
    rows = [
        (f"Start-up under Wine: spawn of wine64 to window first painted (median of {RUNS})",
         ms(program), f"bare Win32 window {ms(bare)}", plus(ms(more_ms), more_ms), ""),
        ("  reference: OLE, comctl32 6, WIC, WinHTTP, one fetch, a list, a CJK line", "",
         ms(reference), plus(ms(program - reference), program - reference), ""),
        (f"  Orvane beyond its two waits ({WAITS_MS} ms) and the reference",
         ms(program - WAITS_MS - reference), "", "", ""),
        ("  fastest to slowest run", spread(shown_ms["program"]), spread(shown_ms["bare"]), "",
         ""),
        ("Start-up under Wine: working set once shown (VmRSS)", mib(program_rss),
         f"bare Win32 window {mib(bare_rss)}", plus(mib(program_rss - bare_rss),
                                                    program_rss - bare_rss), ""),
        (f"  reference window (goal: within {mib(GOAL_KIB)} and {GOAL_SHARE:.0%} of it)", "",
         mib(reference_rss), plus(mib(beyond_reference), beyond_reference),
         verdict(beyond_reference <= allowed)),
    ] + idle_rows + [
        ("  after the check as idle as just shown (at most 1 wake-up/s more)", "", "", "",
         verdict(quiet)),
        ("orvane.exe as shipped (stripped), one file, no DLLs beside it", kib(shipped_size),
         f"bare Win32 window {kib(bare_size)}", plus(kib(more_size), more_size), ""),
        ("  orvane.exe as built (with debug information)", kib(os.path.getsize(shipped_exe)),
         "", "", ""),
    ]
    print()
    print(f"Machine: {machine()}")
    print(f"Wine: {wine_version()}, 64-bit, fresh prefix, wineserver running (warm); "
          f"screen Xvfb {os.environ['DISPLAY']}")
    print(f"Load average (1, 5, 15 min): before {load_before}, after {load_after}")
    print(f"Hypervisor steal time during the Wine runs (all processors): {ms(steal)}")
    print("Server: orvane-stub (Linux) on loopback; probes statically linked as orvane.exe, "
          "printing 200 ms after the first paint")
    print_table(("Measure (Windows build under Wine)", "Orvane", "Beside it (same run)",
                 "Difference", "Met"), rows)


if __name__ == "__main__":
    main()
