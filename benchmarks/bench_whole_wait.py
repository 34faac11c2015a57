#!/usr/bin/python3
"""Benchmark: the user's whole wait from Output to the presented sheet,
against LibreOffice opening the same CSV from the command line.  Prints
figures; checks nothing.

Usage (in a Wine session: WINEPREFIX and DISPLAY set; see
scripts/bench_whole_wait.sh, which builds, makes the session and runs this):
  /usr/bin/python3 benchmarks/bench_whole_wait.py --build BUILD [--repeats 5]
      [--row 4] [--marks 5]
  /usr/bin/python3 workbook/bench_whole_wait.py --build BUILD
      --against-build EARLIER [--label NAME] [--against-label NAME] [--repeats 5]

The way timed is the user's: the sample host in Wine outputs a set through
the module (the clock starts when the host gives the Output command; the
host writes that moment into its report), the module writes tq7_sheet.csv
and calls ShellExecuteA, the prefix's .xls association runs winebrowser,
which runs open_in_calc.sh, which starts LibreOffice Calc with windows (or
hands the workbook to the one already running), and the workbook's
Auto_Open presents the CSV.  The clock stops when the presented document,
read through the UNO pipe of that LibreOffice, holds every cell of the CSV.

The direct open is `soffice --infilter=... tq7_sheet.csv` with the same
kind of profile and the same arguments as the launcher's, from the moment
the command is given until the opened document holds the same cells.  The
filter options (comma, double quote, the CSV's code page) are given on the
command line, so LibreOffice's import dialog does not show.

Both sides run in two states: "not running" (LibreOffice started for the
file) and "already running" (the same profile's instance is up, its window
holding the document of the run before, and the new file is handed to it).
One profile serves both sides; it is made beforehand, so its creation is
in neither.  A round times cold, then warm, on each side, and ends
LibreOffice after each side; one round before the timed ones warms the
machine's caches and is not counted.  Each figure is the median.

With --against-build, the Output of this build is timed against the Output
of the same files built from an earlier commit (scripts/bench_whole_wait.sh
--against COMMIT builds them) instead of against the direct open, to show
what a change costs the user.  Each side has a plug-in folder of its own, the
profile trusts both, and a round is one side cold then warm, then the other,
LibreOffice ended after each; the rounds alternate which side goes first.
The table gives each side's median with its range and the median of the
rounds' differences.

With --marks N, N further Outputs with LibreOffice running take a timed
build of the workbook whose macro notes the time (a file's) when Auto_Open
starts, when Workbooks.Add has made the sheet's workbook and when the sheet
is presented and the loader is to close; that shows where the workbook's
part of the wait goes.  These runs are not among the figures above.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE] + [os.path.join(HERE, os.pardir, "workbook", kind)
                         for kind in ("pipeline", "office", "tests")]

import calc_chain  # noqa: E402
import office  # noqa: E402
import bench_present  # noqa: E402
import present_csv  # noqa: E402
from expected_sheet import expected_rows  # noqa: E402
from language_pass import JAPANESE, PASS  # noqa: E402

PLUGIN_FILES = ("sample_host.exe", "tq7_sheet.tq7", "tq7_sheet.xls")
# The sample host's second set: a computer player, in Japanese a Shift-JIS name.
DEFAULT_ROW = 4
WAIT = 120.0  # seconds for one open, starting LibreOffice under load
POLL = 0.05
# LibreOffice's CSV import: comma, double quote, the host's code page
# (rtl text encodings: 1 Windows-1252, 60 Windows-932), from line 1.
CSV_FILTER = "Text - txt - csv (StarCalc):44,34,%d,1" % (60 if PASS == JAPANESE else 1)
# Windows FILETIME of the Unix epoch, in 100-ns ticks.
EPOCH_TICKS = 116444736000000000


def soffice_arguments(profile, pipe):
    """What open_in_calc.sh passes to soffice before the file."""
    return [office.find_soffice(), "--norestore", "--nologo", "--nolockcheck",
            "-env:UserInstallation=" + office.file_url(profile),
            "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe]


def make_profile(profile, trusted_folders, timeout=WAIT):
    """A profile that trusts the plug-in's folders, created by one start of
    LibreOffice that ends at once, so that no timed start creates it."""
    office.write_profile(profile, office.MACRO_SECURITY_HIGH, trusted_folders)
    for _ in range(3):
        proc = subprocess.Popen(
            [office.find_soffice(), "--headless", "--norestore", "--terminate_after_init",
             "-env:UserInstallation=" + office.file_url(profile)],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            code = proc.wait(timeout=timeout)
        finally:
            office.end_group(proc.pid)
        if code == 0:
            return
        if code != office.RESTART_EXIT_CODE:
            raise RuntimeError("soffice could not make the profile (exit %d)" % code)
    raise RuntimeError("soffice kept asking to restart while making the profile")


# Where the timed workbook's macro notes the time: (line of the module,
# where the probe goes, probe), as bench_present's probes; each mark is an
# empty file NAME.mark beside the workbook, its time the file's.
MARK_PROBES = (
    (r"    PresentInWorkbook Workbooks\.Add\(XL_WBAT_WORKSHEET\), True", "before",
     '    BenchMark "auto_open"'),
    (r"    PresentCsv wb", "before", '    BenchMark "added"'),
    (r"    If opened Then", "before", '    BenchMark "presented"'),
)
MARK_CODE = """
Private Sub BenchMark(ByVal name As String)
    Dim f As Integer
    f = FreeFile
    Open ThisWorkbook.Path & "/" & name & ".mark" For Output As #f
    Close #f
End Sub
"""
# The marks in the order the macro makes them, and what each means.
MARKS = (("auto_open", "Auto_Open starts"),
         ("added", "Workbooks.Add has made the sheet's workbook"),
         ("presented", "sheet presented, loader to close"))


def connect(pipe, deadline):
    """The desktop of the office accepting on pipe, asked every POLL seconds."""
    while True:
        try:
            return office.connect(pipe, 0)[1]
        except RuntimeError:
            if time.monotonic() > deadline:
                raise RuntimeError("no LibreOffice accepted on its pipe within %d s" % WAIT)
            time.sleep(POLL)


def wait_for_sheet(desktop, is_new, rows, seen):
    """time.time() when a document that is_new(doc) holds `rows`; polls every
    POLL seconds. seen(doc) notes each document met, for the split of time."""
    deadline = time.monotonic() + WAIT
    last = None
    while time.monotonic() < deadline:
        try:
            for doc in office.documents(desktop):
                if not hasattr(doc, "Sheets"):
                    continue
                seen(doc)
                if is_new(doc) and present_csv.used_values(doc) == rows:
                    return time.time()
        except Exception as e:  # a document closing or loading while it is read
            last = e
        time.sleep(POLL)
    try:
        last = [(d.getURL(), d.Title, present_csv.used_values(d))
                for d in office.documents(desktop) if hasattr(d, "Sheets")]
    except Exception:
        pass
    raise RuntimeError("no document held the sheet within %d s; last seen: %r"
                       % (WAIT, last))


def processes_of(profile):
    """Ids of the processes whose command line names the profile."""
    mark = office.file_url(profile).encode()
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                if mark in f.read():
                    found.append(int(pid))
        except OSError:
            pass  # ended meanwhile
    return found


def stop_process(proc):
    if proc.poll() is None:
        proc.kill()
        proc.wait(timeout=30)


def report_value(path, key):
    with open(path, encoding="latin-1") as f:
        for line in f:
            if line.startswith(key + ": "):
                return line[len(key) + 2:].strip()
    return None


class Side:
    """One LibreOffice at a time on the benchmark's display, with the shared
    profile; end() stops the process groups it started."""

    def __init__(self, profile, display):
        self.profile = profile
        self.display = display
        self.pipe = None
        self.desktop = None
        self.groups = []
        self.children = []  # started here, to be waited for

    def begin(self):
        """Before a cold run: no process of the profile may be left."""
        left = processes_of(self.profile)
        if left:
            raise RuntimeError("LibreOffice of the profile still running: %s" % left)
        self.pipe = "tq7_%s" % uuid.uuid4().hex
        self.desktop = None

    def end(self):
        office.terminate(self.desktop)
        self.desktop = None
        # A child that has ended stays in its group until it is waited for.
        for proc in self.children:
            try:
                proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                pass
        for group in self.groups:
            office.end_group(group, grace=30)
        self.groups = []
        for proc in self.children:
            stop_process(proc)
        self.children = []


class ChainSide(Side):
    """The host's Output through the shell, the association and the workbook."""

    def __init__(self, profile, display, plugins, out, row):
        super().__init__(profile, display)
        self.plugins = plugins
        self.out = out
        self.row = row
        self.csv_path = os.path.join(plugins, present_csv.CSV_NAME)
        self.pid_file = os.path.join(os.path.dirname(out), "calc.pid")
        self.host_out = calc_chain.windows_path(out)
        self.loader_url = office.file_url(os.path.join(plugins, present_csv.WORKBOOK_NAME))
        self.given_at = None  # time.time() of the last run's Output

    def environment(self):
        return calc_chain.launcher_environment(self.profile, self.pipe, self.pid_file,
                                               self.display)

    def launched_at(self, deadline):
        """When the launcher started soffice (its id file's time); the id is
        kept for end(), and the file removed so that the next launch notes its own."""
        while not (os.path.isfile(self.pid_file) and os.path.getsize(self.pid_file) > 0):
            if time.monotonic() > deadline:
                raise RuntimeError("the association started no LibreOffice within %d s" % WAIT)
            time.sleep(POLL)
        at = os.stat(self.pid_file).st_mtime
        with open(self.pid_file) as f:
            self.groups.append(int(f.read().split()[0]))
        os.remove(self.pid_file)
        return at

    def start_host(self):
        """The sample host's scripted Output of the row, not waited for."""
        if os.path.exists(self.csv_path):
            os.remove(self.csv_path)
        return subprocess.Popen(
            ["wine", os.path.join(self.plugins, "sample_host.exe"), "--script",
             self.host_out, "--output-row", str(self.row)],
            cwd=self.plugins, env=self.environment(), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def finish_host(self, host):
        """The moment of Output (time.time() scale) from the host's report."""
        try:
            host.wait(timeout=calc_chain.HOST_WAIT)
        finally:
            stop_process(host)
        report = os.path.join(self.out, "report.txt")
        given = report_value(report, "output given at")
        if host.returncode != 0 or given is None or not os.path.isfile(self.csv_path):
            with open(report, encoding="latin-1") as f:
                raise RuntimeError("the host's Output failed:\n" + f.read())
        return (int(given) - EPOCH_TICKS) / 1e7

    def first_rows(self):
        """The rows of the sheet that the host outputs, from a first Output
        whose presented sheet must hold them; its LibreOffice stays up."""
        self.finish_host(self.start_host())
        with open(self.csv_path, "rb") as f:
            rows = expected_rows(f.read())
        deadline = time.monotonic() + WAIT
        self.launched_at(deadline)
        self.desktop = connect(self.pipe, deadline)
        wait_for_sheet(self.desktop, lambda doc: doc.getURL() == "", rows, lambda doc: None)
        return rows

    def run(self, rows):
        """Seconds from Output to the presented sheet, and the split:
        (to the CSV, to the launcher, to the loader seen or None)."""
        # By identity: the loader opens in the window of an untitled sheet
        # left unmodified, so the new sheet may take the old one's title.
        before = office.documents(self.desktop) if self.desktop is not None else []
        loader_seen = []

        def seen(doc):
            if not loader_seen and doc.getURL() == self.loader_url:
                loader_seen.append(time.time())

        host = self.start_host()
        try:
            deadline = time.monotonic() + WAIT + calc_chain.HOST_WAIT
            launched = self.launched_at(deadline)
            if self.desktop is None:
                self.desktop = connect(self.pipe, deadline)
            presented = wait_for_sheet(
                self.desktop, lambda doc: doc.getURL() == "" and not any(doc == old for old in before),
                rows, seen)
        except BaseException:
            stop_process(host)
            raise
        given_at = self.finish_host(host)
        self.given_at = given_at
        written_at = os.stat(self.csv_path).st_mtime
        split = (written_at - given_at, launched - given_at,
                 (loader_seen[0] - given_at) if loader_seen else None)
        return presented - given_at, split


class DirectSide(Side):
    """`soffice --infilter=... tq7_sheet.csv`, as a user opens the CSV."""

    def run(self, csv_path, rows):
        url = office.file_url(csv_path)
        env = office.desktop_environment(self.display)
        start = time.time()
        proc = subprocess.Popen(
            soffice_arguments(self.profile, self.pipe)
            + ["--infilter=" + CSV_FILTER, csv_path],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, env=env, start_new_session=True)
        self.groups.append(proc.pid)
        self.children.append(proc)
        deadline = time.monotonic() + WAIT
        if self.desktop is None:
            self.desktop = connect(self.pipe, deadline)
        opened = wait_for_sheet(self.desktop, lambda doc: doc.getURL() == url,
                                rows, lambda doc: None)
        return opened - start


def median(values):
    return statistics.median(values) if values else float("nan")


def run_round(chain, direct, csv_copies, rows, figures):
    """One round: each side cold, then warm with the cold run's document
    still open; LibreOffice ended after each side."""
    chain.begin()
    try:
        for state in ("cold", "warm"):
            seconds, split = chain.run(rows)
            figures[("chain", state)].append(seconds)
            figures[("split", state)].append(split)
    finally:
        chain.end()
    direct.begin()
    try:
        for state, csv_path in zip(("cold", "warm"), csv_copies):
            figures[("direct", state)].append(direct.run(csv_path, rows))
    finally:
        direct.end()


def mark_rounds(chain, rows, count, marked_xls):
    """Seconds from Output to each of MARKS and to the presented sheet (lists
    of `count` runs), LibreOffice running, with the timed workbook in the
    plug-in's folder; one Output before starts LibreOffice."""
    times = {name: [] for name, _ in MARKS}
    times["seen"] = []
    shutil.copyfile(marked_xls, os.path.join(chain.plugins, present_csv.WORKBOOK_NAME))
    chain.begin()
    try:
        chain.run(rows)
        for _ in range(count):
            for name, _ in MARKS:
                mark = os.path.join(chain.plugins, name + ".mark")
                if os.path.exists(mark):
                    os.remove(mark)
            seconds, _ = chain.run(rows)
            for name, _ in MARKS:
                mark = os.path.join(chain.plugins, name + ".mark")
                if os.path.exists(mark):
                    times[name].append(os.stat(mark).st_mtime - chain.given_at)
            times["seen"].append(seconds)
    finally:
        chain.end()
    return times


def print_marks(times, count):
    print()
    print("where the Output's time goes in the workbook, LibreOffice running (seconds")
    print("from Output, median of %d runs of a build whose macro notes the time):" % count)
    for name, what in MARKS + (("seen", "the presented sheet seen through the pipe"),):
        found = times[name]
        print("  %-46s %s" % (what, "%.3f" % median(found) if found else "not seen"))


def print_table(figures, repeats, csv_size):
    print("CSV: the sample set the module writes, %d bytes; median of %d runs"
          % (csv_size, repeats))
    print()
    print("%-38s %10s %10s %8s" % ("LibreOffice", "direct s", "Output s", "ratio"))
    for state, what in (("cold", "not running (cold start)"),
                        ("warm", "already running (file handed over)")):
        d = median(figures[("direct", state)])
        w = median(figures[("chain", state)])
        print("%-38s %10.3f %10.3f %8.2f" % (what, d, w, w / d))
    print()
    print("where the Output's time goes (median seconds from Output):")
    print("%-38s %10s %10s %10s %10s" % ("", "CSV", "launcher", "loader", "presented"))
    for state in ("cold", "warm"):
        splits = figures[("split", state)]
        loader = [s[2] for s in splits if s[2] is not None]
        print("%-38s %10.3f %10.3f %10s %10.3f"
              % (state, median([s[0] for s in splits]), median([s[1] for s in splits]),
                 "%.3f" % median(loader) if loader else "unseen",
                 median(figures[("chain", state)])))
    print()
    print("CSV: the module's file written; launcher: open_in_calc.sh started soffice")
    print("(after ShellExecuteA and winebrowser); loader: tq7_sheet.xls first seen open")
    print("through the pipe (only once connected: in a cold start, often not before it")
    print("has presented and closed); presented: the new document holds every cell")
    for state in ("cold", "warm"):
        print("%s runs, direct: %s" % (state, " ".join("%.3f" % s for s in figures[("direct", state)])))
        print("%s runs, Output: %s" % (state, " ".join("%.3f" % s for s in figures[("chain", state)])))


def office_version():
    found = subprocess.run([office.find_soffice(), "--version"], capture_output=True,
                           text=True, stdin=subprocess.DEVNULL, timeout=60)
    return found.stdout.strip()


def plugin_folder(work, name, build):
    """A folder of the plug-in's files copied from build, and the host's
    output folder beside it: (plugins, out)."""
    plugins = os.path.join(work, name, "plugins")
    os.makedirs(plugins)
    for file_name in PLUGIN_FILES:
        shutil.copy(os.path.join(build, file_name), plugins)
    out = os.path.join(work, name, "out")
    os.mkdir(out)
    return plugins, out


def first_rows(chain):
    """The rows of the chain's first Output, LibreOffice ended after it."""
    chain.begin()
    try:
        return chain.first_rows()
    finally:
        chain.end()


def against_direct(args, work, profile, display, sides):
    """The Output against the direct open of the same CSV (the default)."""
    plugins, out = plugin_folder(work, "this", args.build)
    make_profile(profile, [plugins])
    chain = ChainSide(profile, display, plugins, out, args.row)
    direct = DirectSide(profile, display)
    sides += [chain, direct]
    figures = {key: [] for key in (("chain", "cold"), ("chain", "warm"), ("split", "cold"),
                                   ("split", "warm"), ("direct", "cold"), ("direct", "warm"))}
    warmup = {key: [] for key in figures}
    # A first Output gives the sheet's rows and the CSV for the direct side.
    rows = first_rows(chain)
    with open(chain.csv_path, "rb") as f:
        data = f.read()
    # Two copies: the warm open must not be a file the office holds open.
    csv_copies = []
    for name in ("first", "second"):
        folder = os.path.join(work, "direct_" + name)
        os.mkdir(folder)
        csv_copies.append(os.path.join(folder, present_csv.CSV_NAME))
        shutil.copyfile(chain.csv_path, csv_copies[-1])
    run_round(chain, direct, csv_copies, rows, warmup)
    for repeat in range(args.repeats):
        run_round(chain, direct, csv_copies, rows, figures)
        print("round %d of %d: direct %.2f / %.2f s, Output %.2f / %.2f s (cold / warm)"
              % (repeat + 1, args.repeats, figures[("direct", "cold")][-1],
                 figures[("direct", "warm")][-1], figures[("chain", "cold")][-1],
                 figures[("chain", "warm")][-1]), flush=True)
    print()
    print_table(figures, args.repeats, len(data))
    if args.marks > 0:
        with office.Office() as ofc:
            marked_xls = bench_present.build_timed(
                ofc, os.path.join(work, "marked", present_csv.WORKBOOK_NAME),
                MARK_PROBES, MARK_CODE)
        print_marks(mark_rounds(chain, rows, args.marks, marked_xls), args.marks)


def chain_round(chain, rows, figures, name):
    """One build's Output cold, then warm; LibreOffice ended after it."""
    chain.begin()
    try:
        for state in ("cold", "warm"):
            seconds, split = chain.run(rows)
            figures[(name, state)].append(seconds)
            figures[(name, "split", state)].append(split)
    finally:
        chain.end()


def spread(values):
    """The median and the range of values, as printed."""
    return "%.3f (%.3f-%.3f)" % (median(values), min(values), max(values))


def print_versus(figures, labels, repeats):
    this, earlier = labels
    print("the whole wait from Output to the presented sheet, seconds: median")
    print("(lowest-highest) of %d rounds, the two builds alternating; the change is"
          % repeats)
    print("the median of each round's difference (this minus earlier)")
    print()
    print("%-12s %22s %22s %9s %7s" % ("LibreOffice", this, earlier, "change", "ratio"))
    for state, what in (("cold", "not running"), ("warm", "running")):
        now = figures[("this", state)]
        then = figures[("earlier", state)]
        change = median([a - b for a, b in zip(now, then)])
        print("%-12s %22s %22s %+9.3f %7.2f"
              % (what, spread(now), spread(then), change, median(now) / median(then)))
    print()
    print("where the Output's time goes (median seconds from Output, as above):")
    print("%-22s %10s %10s %10s %10s" % ("", "CSV", "launcher", "loader", "presented"))
    for state in ("cold", "warm"):
        for side, label in (("this", this), ("earlier", earlier)):
            splits = figures[(side, "split", state)]
            loader = [s[2] for s in splits if s[2] is not None]
            print("%-22s %10.3f %10.3f %10s %10.3f"
                  % ("%s, %s" % (state, label), median([s[0] for s in splits]),
                     median([s[1] for s in splits]),
                     "%.3f" % median(loader) if loader else "unseen",
                     median(figures[(side, state)])))
    print()
    for state in ("cold", "warm"):
        for side, label in (("this", this), ("earlier", earlier)):
            print("%s runs, %s: %s" % (state, label,
                                       " ".join("%.3f" % s for s in figures[(side, state)])))


def against_build(args, work, profile, display, sides):
    """This build's Output against the earlier build's, back to back: the
    rounds alternate which goes first."""
    chains = {}
    for name, build in (("this", args.build), ("earlier", args.against_build)):
        plugins, out = plugin_folder(work, name, build)
        chains[name] = ChainSide(profile, display, plugins, out, args.row)
    sides += list(chains.values())
    make_profile(profile, [chain.plugins for chain in chains.values()])
    rows = {name: first_rows(chain) for name, chain in chains.items()}
    figures = {(name, state): [] for name in chains for state in ("cold", "warm")}
    figures.update({(name, "split", state): [] for name in chains for state in ("cold", "warm")})
    warmup = {key: [] for key in figures}
    order = ("this", "earlier")
    for name in order:
        chain_round(chains[name], rows[name], warmup, name)
    for repeat in range(args.repeats):
        for name in order if repeat % 2 == 0 else order[::-1]:
            chain_round(chains[name], rows[name], figures, name)
        print("round %d of %d: %s %.2f / %.2f s, %s %.2f / %.2f s (cold / warm)"
              % (repeat + 1, args.repeats, args.label, figures[("this", "cold")][-1],
                 figures[("this", "warm")][-1], args.against_label,
                 figures[("earlier", "cold")][-1], figures[("earlier", "warm")][-1]),
              flush=True)
    print()
    print_versus(figures, (args.label, args.against_label), args.repeats)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True,
                    help="the build folder: sample_host.exe, tq7_sheet.tq7, tq7_sheet.xls")
    ap.add_argument("--repeats", type=int, default=5)
    ap.add_argument("--row", type=int, default=DEFAULT_ROW, help="the host's list row to output")
    ap.add_argument("--marks", type=int, default=0, metavar="N",
                    help="N more Outputs, LibreOffice running, of a workbook whose macro "
                         "notes the time")
    ap.add_argument("--against-build", metavar="DIR",
                    help="the same files built from an earlier commit: its Output is "
                         "timed against this build's instead of the direct open")
    ap.add_argument("--label", default="this build", help="this build's name in the table")
    ap.add_argument("--against-label", default="earlier", help="the earlier build's name")
    args = ap.parse_args(argv)
    if not (os.environ.get("WINEPREFIX") and os.environ.get("DISPLAY")):
        ap.error("needs a Wine session (WINEPREFIX and DISPLAY); see scripts/bench_whole_wait.sh")
    if args.against_build and args.marks:
        ap.error("--marks goes with the direct open only")

    print("32-bit programs ran %s; %s; Wine %s; %s"
          % (os.environ.get("TQ7_I386_RUNS", "unknown"), office_version(),
             subprocess.run(["wine", "--version"], capture_output=True, text=True,
                            timeout=60).stdout.strip(),
             "Japanese (code page 932)" if PASS == JAPANESE else "English (code page 1252)"),
          flush=True)
    work = tempfile.mkdtemp(prefix="tq7_bench_wait_")
    display = office.XDisplay()
    saved = None
    sides = []
    try:
        profile = os.path.join(work, "profile")
        saved = calc_chain.register_association()
        display.start()
        if args.against_build:
            against_build(args, work, profile, display.name, sides)
        else:
            against_direct(args, work, profile, display.name, sides)
    finally:
        for side in sides:
            side.end()
        if saved is not None:
            calc_chain.unregister_association(saved)
        display.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
