#!/usr/bin/python3
"""Benchmark: how long tq7_sheet.xls takes to present a CSV, against the
spreadsheet opening the same CSV itself.  Prints figures; checks nothing.

Usage:
  /usr/bin/python3 benchmarks/bench_present.py [--workbook build/tq7_sheet.xls]
      [--rows 20 100 2000 10000 65000] [--repeats 3] [--mode macro]
  /usr/bin/python3 benchmarks/bench_present.py --mode versus
      --workbook new/tq7_sheet.xls --against old/tq7_sheet.xls [--rows ...]

Mode "macro" runs one private headless LibreOffice
through UNO.  For each row count it makes a CSV of seven fields a row, one
of them quoted with a comma inside, and times, alternately:

  - direct: LibreOffice's own CSV import of that file (loadComponentFromURL
    with the CSV filter), as when the user opens tq7_sheet.csv;
  - workbook: loading a copy of tq7_sheet.xls beside the CSV and letting it
    present, as the tests run it (a new hidden workbook, then the module's
    PresentInBook, i.e. all of Auto_Open but Workbooks.Add).

Each figure is the median of the repeats; both documents are checked to hold
every row before they are closed.  A second workbook, the same module with
clock laps added (GetSystemTicks, LibreOffice Basic), splits the macro's
time into reading, splitting, writing and formatting.

Mode "versus" (--workbook A.xls --against B.xls) times two builds of the
workbook back to back in one LibreOffice, alternately on the same CSV, and
prints the best of the repeats of each and the median of the rounds'
differences with a 95 % interval of it: how a change of the module moves
the time.

The user's whole wait, from the module's Output through the shell to the
presented sheet, is timed by bench_whole_wait.py.
"""

import argparse
import os
import random
import re
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE] + [os.path.join(HERE, os.pardir, "workbook", kind)
                         for kind in ("pipeline", "office", "tests")]

import build_workbook  # noqa: E402
import office  # noqa: E402
import present_csv  # noqa: E402

DEFAULT_ROWS = (20, 100, 2000, 10000, 65000)
# The timed variant writes its laps beside the CSV.
LAPS_NAME = "tq7_sheet.csv.laps"
# LibreOffice's CSV import: comma, double quote, UTF-8 (the text is ASCII),
# from line 1.
CSV_FILTER = "Text - txt - csv (StarCalc)"
CSV_FILTER_OPTIONS = "44,34,76,1"


def csv_bytes(rows):
    """A header and rows-1 rows of seven fields, numbers and text, one quoted."""
    lines = [b"Leg,Player,Comment,Darts,Average,Code,Note"]
    for i in range(1, rows):
        lines.append(b'%d,Player %d,"Smith, John %d",%d,%d.%02d,%03d,leg %d'
                     % (i, i % 97, i, 9 + i % 40, 20 + i % 60, i % 100, i % 1000, i))
    return b"\r\n".join(lines) + b"\r\n"


def row_count(doc):
    return present_csv.used_end(doc.Sheets.getByIndex(0)).EndRow + 1


def timed(what, open_doc, rows):
    """Seconds that open_doc() takes to give a document holding `rows` rows
    (and whether the loader closed itself), checked and closed after timing."""
    start = time.perf_counter()
    doc, loader_closed = open_doc()
    elapsed = time.perf_counter() - start
    try:
        got = row_count(doc)
    finally:
        office.close_doc(doc)
    if got != rows:
        raise RuntimeError("%s shows %d rows, expected %d" % (what, got, rows))
    if not loader_closed:
        LOADER_LEFT_OPEN.append(rows)
    return elapsed


# Row counts of the runs after which the loader was still open.
LOADER_LEFT_OPEN = []


def time_direct(ofc, csv_path, rows):
    def open_csv():
        doc = ofc.desktop.loadComponentFromURL(
            office.file_url(csv_path), "_blank", 0,
            office.props(Hidden=True, FilterName=CSV_FILTER,
                         FilterOptions=CSV_FILTER_OPTIONS))
        return doc, True
    return timed("direct open", open_csv, rows)


def time_workbook(ofc, xls, rows):
    return timed("workbook", lambda: present_csv.open_and_present(ofc, xls), rows)


# -- the timed variant of the module ----------------------------------------

# (module, line of it, where the probe goes, probe); each line must occur
# once in its module. A probe of three parts goes into the loader.
PROBES = (
    ("SheetLoader", r"    On Error GoTo Failed", "after", "    BenchStart"),
    ("SheetLoader", r"        csvText = ReadWholeFile\(csvPath\)", "before",
     '        BenchLap "setup"'),
    ("SheetLoader", r"        csvText = ReadWholeFile\(csvPath\)", "after",
     '        BenchLap "read"'),
    ("SheetLoader", r"        PresentRows csvText", "after", '        BenchLap "rows"'),
    ("SheetLoader", r"        FormatTable .*", "after", '        BenchLap "format"'),
    ("SheetLoader", r"        SetUpPage .*", "after",
     '        BenchLap "page"\n        BenchSave'),
    ("SheetWriting", r"    WriteBlockRows 1, blockCount", "before",
     "    benchWriteFrom = GetSystemTicks()"),
    ("SheetWriting", r"    WriteBlockRows 1, blockCount", "after",
     "    benchWriting = benchWriting + GetSystemTicks() - benchWriteFrom"),
)

BENCH_CODE = """
Private benchNames As String
Private benchLast As Long
Public benchWriteFrom As Long
Public benchWriting As Long

Private Sub BenchStart()
    benchNames = ""
    benchWriting = 0
    benchLast = GetSystemTicks()
End Sub

Private Sub BenchLap(ByVal name As String)
    Dim now As Long
    now = GetSystemTicks()
    benchNames = benchNames & name & " " & (now - benchLast) & vbLf
    benchLast = now
End Sub

Private Sub BenchSave()
    Dim f As Integer
    f = FreeFile
    Open CsvFilePath(ThisWorkbook.Path) & ".laps" For Output As #f
    Print #f, benchNames & "writing " & benchWriting
    Close #f
End Sub
"""


def timed_source(text, probes, code=""):
    """A module's text with each probe (line, where, probe) put before or
    after its line, and code after the end."""
    lines = text.split("\n")
    for pattern, where, probe in probes:
        found = [i for i, line in enumerate(lines) if re.fullmatch(pattern, line.rstrip("\r"))]
        if len(found) != 1:
            raise RuntimeError("module line %r found %d times; update PROBES"
                               % (pattern, len(found)))
        at = found[0] + (1 if where == "after" else 0)
        lines[at:at] = probe.split("\n")
    return "\n".join(lines) + "\n" + code


def build_timed(ofc, out_path, probes=PROBES, code=BENCH_CODE):
    """The workbook with the module's phases timed (see PROBES); code goes
    after the end of the loader."""
    sources = build_workbook.module_sources()
    by_module = {}
    for probe in probes:
        module, probe = (probe[0], probe[1:]) if len(probe) == 4 else (
            build_workbook.MODULE_NAME, probe)
        by_module.setdefault(module, []).append(probe)
    for module in sources:
        if module in by_module or module == build_workbook.MODULE_NAME:
            sources[module] = timed_source(
                sources[module], by_module.get(module, ()),
                code if module == build_workbook.MODULE_NAME else "")
    return build_workbook.build(out_path, ofc, sources=sources)


def read_laps(folder):
    laps = {}
    with open(os.path.join(folder, LAPS_NAME), encoding="ascii") as f:
        for line in f:
            if line.strip():
                name, ms = line.rsplit(" ", 1)
                laps[name] = int(ms)
    return laps


def split_of_time(ofc, timed_xls, folder, rows):
    """Milliseconds of each phase in one timed presentation."""
    time_workbook(ofc, timed_xls, rows)
    laps = read_laps(folder)
    os.remove(os.path.join(folder, LAPS_NAME))
    writing = laps["writing"]
    return {
        "read": laps["read"],
        "split": laps["rows"] - writing,
        "write": writing,
        "format": laps["format"],
        "rest": laps["setup"] + laps["page"],
    }


# -- mode "macro" ------------------------------------------------------------

def office_version(ofc):
    provider = ofc.ctx.ServiceManager.createInstanceWithContext(
        "com.sun.star.configuration.ConfigurationProvider", ofc.ctx)
    access = provider.createInstanceWithArguments(
        "com.sun.star.configuration.ConfigurationAccess",
        office.props(nodepath="/org.openoffice.Setup/Product"))
    return "%s %s" % (access.ooName, access.ooSetupVersionAboutBox)


def bench_macro(args, ofc, work):
    xls = args.workbook
    if xls is None:
        xls = build_workbook.build(os.path.join(work, "plain", "tq7_sheet.xls"), ofc)
    timed_xls = build_timed(ofc, os.path.join(work, "timed", "tq7_sheet.xls"))
    print("%s, headless, one instance through UNO; median of %d runs each"
          % (office_version(ofc), args.repeats))
    print("CSV: seven fields a row, one quoted with a comma inside")
    print()
    print("%8s %10s %12s %12s %8s %8s | %7s %7s %7s %7s %7s  (timed variant, ms)"
          % ("rows", "CSV bytes", "direct s", "workbook s", "ratio", "growth",
             "read", "split", "write", "format", "rest"))
    previous = None
    for rows in args.rows:
        data = csv_bytes(rows)
        folder = tempfile.mkdtemp(dir=work)
        csv_path = os.path.join(folder, "direct.csv")
        with open(csv_path, "wb") as f:
            f.write(data)
        plain_folder = os.path.join(folder, "plain")
        timed_folder = os.path.join(folder, "timed")
        for place, workbook in ((plain_folder, xls), (timed_folder, timed_xls)):
            os.mkdir(place)
            present_csv.place(workbook, csv_path, place)
        direct, presented = [], []
        for _ in range(args.repeats):
            direct.append(time_direct(ofc, csv_path, rows))
            presented.append(time_workbook(
                ofc, os.path.join(plain_folder, present_csv.WORKBOOK_NAME), rows))
        split = split_of_time(ofc, os.path.join(timed_folder, present_csv.WORKBOOK_NAME),
                              timed_folder, rows)
        d, w = statistics.median(direct), statistics.median(presented)
        growth = "" if previous is None else "%.2f" % (w / previous[1])
        print("%8d %10d %12.3f %12.3f %8.1f %8s | %7d %7d %7d %7d %7d"
              % (rows, len(data), d, w, w / d, growth, split["read"], split["split"],
                 split["write"], split["format"], split["rest"]), flush=True)
        previous = (rows, w)
        shutil.rmtree(folder, ignore_errors=True)
    print()
    print("growth: the workbook's time against that of the row count before it")
    print("rest: the macro's setup (sheet name, font) and page setup; the workbook's")
    print("load and close are in 'workbook s' but in none of the columns right of it")
    if LOADER_LEFT_OPEN:
        print("the loader was still open after a run of %s rows"
              % ", ".join(str(rows) for rows in LOADER_LEFT_OPEN))
    return 0


def bench_versus(args, ofc, work):
    """Two workbooks back to back in one LibreOffice, alternately, on the
    same CSV, each first in every other round: the best of the repeats of
    each."""
    if args.workbook is None or args.against is None:
        raise SystemExit("--mode versus needs --workbook and --against")
    print("%s, headless, one instance through UNO; best of %d runs each, "
          "alternately" % (office_version(ofc), args.repeats))
    print("workbook: %s" % args.workbook)
    print("against:  %s" % args.against)
    print()
    print("%8s %12s %12s %8s %14s %14s %12s %20s"
          % ("rows", "workbook s", "against s", "ratio", "workbook us/row",
             "against us/row", "change s", "95 % interval s"))
    for rows in args.rows:
        folder = tempfile.mkdtemp(dir=work)
        csv_path = os.path.join(folder, "direct.csv")
        with open(csv_path, "wb") as f:
            f.write(csv_bytes(rows))
        places = []
        for name, workbook in (("workbook", args.workbook), ("against", args.against)):
            place = os.path.join(folder, name)
            os.mkdir(place)
            places.append(present_csv.place(workbook, csv_path, place))
        times = ([], [])
        for repeat in range(args.repeats):
            # Each goes first in every other round, so that neither gains
            # by its place.
            order = [0, 1] if repeat % 2 == 0 else [1, 0]
            for side in order:
                times[side].append(time_workbook(ofc, places[side], rows))
        new, old = min(times[0]), min(times[1])
        change, low, high = paired_change(times[0], times[1])
        print("%8d %12.3f %12.3f %8.3f %14.1f %14.1f %+12.3f %+9.3f..%+.3f"
              % (rows, new, old, new / old, new / rows * 1e6, old / rows * 1e6,
                 change, low, high),
              flush=True)
        shutil.rmtree(folder, ignore_errors=True)
    print()
    print("ratio: the workbook's best time over the other's (below 1: faster)")
    print("change: the median of each round's difference (the workbook's time less")
    print("the other's), with a 95 % interval of that median (a seeded bootstrap)")
    return 0


def paired_change(new_times, old_times, resamples=2000):
    """The median of the rounds' differences, and a 95 % interval of it from
    resampling the rounds (seeded, so a run prints the same for the same
    times)."""
    diffs = [a - b for a, b in zip(new_times, old_times)]
    pick = random.Random(1)
    medians = sorted(statistics.median(pick.choice(diffs) for _ in diffs)
                     for _ in range(resamples))
    return (statistics.median(diffs), medians[int(resamples * 0.025)],
            medians[int(resamples * 0.975) - 1])


MODES = {"macro": bench_macro, "versus": bench_versus}


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mode", choices=sorted(MODES), default="macro")
    ap.add_argument("--workbook", help="built tq7_sheet.xls (default: build one)")
    ap.add_argument("--rows", type=int, nargs="+", default=list(DEFAULT_ROWS))
    ap.add_argument("--repeats", type=int, default=3)
    ap.add_argument("--against", help="mode versus: the other built tq7_sheet.xls")
    args = ap.parse_args(argv)
    work = tempfile.mkdtemp(prefix="tq7_bench_present_")
    try:
        with office.Office() as ofc:
            return MODES[args.mode](args, ofc, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
