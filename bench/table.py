#!/usr/bin/env python3
"""Prints the benchmark table from the results folder that scripts/bench.sh
fills: micro.json (Google Benchmark, rows 1 to 4), one NAME.txt of "name
value" lines per run of kx_bench_print (rows 5 and 7) and of the report
bench (row 6). Each ratio is formed from figures measured in the same run."""
import json
import os
import sys


def medians(path):
    """Median CPU time (ns) and counters of each benchmark, by name."""
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        if b.get("run_type") == "aggregate" or name not in out:
            unit = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            entry = {"cpu_ns": b["cpu_time"] * unit}
            for k, v in b.items():
                if isinstance(v, (int, float)) and k not in ("cpu_time", "real_time", "iterations"):
                    entry[k] = v
            out[name] = entry
    return out


def figures(folder, name):
    """The "name value" lines of one print or report run; None when missing,
    the reason as a text when the run says it is unavailable."""
    path = os.path.join(folder, name + ".txt")
    if not os.path.exists(path):
        return None
    values = {}
    with open(path) as f:
        for line in f:
            parts = line.split(None, 1)
            if not parts:
                continue
            if parts[0] == "unavailable":
                return parts[1].strip() if len(parts) > 1 else "unavailable"
            if parts[0] == "failed":
                return "the run failed: " + (parts[1].strip() if len(parts) > 1 else "")
            try:
                values[parts[0]] = float(parts[1])
            except (IndexError, ValueError):
                pass
    return values


def us(ns):
    return "%.1f us" % (ns / 1e3)


def ms(v):
    return "%.2f ms" % v


rows = []  # (row, ours, reference, ratio, target, met)


def add(row, ours, ref, ratio, target, met, digits=2):
    rows.append((row, ours, ref, "-" if ratio is None else "%.*f" % (digits, ratio), target,
                 "-" if met is None else ("yes" if met else "NO")))


def missing(row, why):
    rows.append((row, "not measured: " + why, "", "", "", ""))


def main(folder):
    micro = medians(os.path.join(folder, "micro.json")) if os.path.exists(os.path.join(folder, "micro.json")) else {}

    def pair(row, ours, theirs, target=1.0, has_target=True):
        a, b = micro.get(ours), micro.get(theirs)
        if not a or not b:
            missing(row, "the benchmark did not run")
            return
        ratio = b["cpu_ns"] / a["cpu_ns"]  # speed: >1 is faster than theirs
        add(row, us(a["cpu_ns"]), us(b["cpu_ns"]) + " (" + theirs.split("/")[1] + ")", ratio,
            ">= %.2f" % target if has_target else "-", ratio >= target if has_target else None)

    a, b = micro.get("xml/ours"), micro.get("xml/pugixml")
    if a and b:
        ratio = a["bytes_per_second"] / b["bytes_per_second"]
        add("1 XML, 1,000-item CF-e: parse + walk (throughput)", "%.0f MB/s" % (a["bytes_per_second"] / 1e6),
            "%.0f MB/s (pugixml)" % (b["bytes_per_second"] / 1e6), ratio, ">= 0.50", ratio >= 0.5)
    else:
        missing("1 XML", "the benchmark did not run")
    pair("2a PDF417 to codewords and modules (speed)", "pdf417_codewords/ours", "pdf417_codewords/zint")
    pair("2b PDF417 to printed bitmap (speed)", "pdf417_bitmap/ours", "pdf417_bitmap/zint")
    pair("3a EAN-13 to modules (speed)", "ean13/ours", "ean13/zint", has_target=False)
    pair("3b CODE128, access key, to modules (speed)", "code128/ours", "code128/zint", has_target=False)
    e = micro.get("engine/rows")
    if e:
        ratio = e["rows_per_second"] / 2e6
        add("4 engine: markup to band rows, one core", "%.2f M rows/s" % (e["rows_per_second"] / 1e6),
            "2.00 M rows/s (target)", ratio, ">= 1.00", ratio >= 1.0)
    else:
        missing("4 engine", "the benchmark did not run")

    f = figures(folder, "receipt_cpu")
    if isinstance(f, dict) and "cpu_ms" in f:
        add("5a 100-item CF-e extract, VX693 loopback TCP: CPU per receipt", ms(f["cpu_ms"]),
            "call to cut %s, %d bytes" % (ms(f["to_cut_ms"]), f.get("bytes", 0)), None, "-", None)
    else:
        missing("5a 100-item CF-e extract, CPU per receipt", f if isinstance(f, str) else "no result")
    for name, label in (("receipt_vx693_115200", "5b  VX693 TCP, 115,200 B/s"),
                        ("receipt_vx693_9600", "5c  VX693 TCP, 9,600 B/s"),
                        ("receipt_vx478_115200", "5d  VX478 serial, 115,200 B/s"),
                        ("receipt_vx478_9600", "5e  VX478 serial, 9,600 B/s"),
                        ("receipt_vx462_115200", "5f  VX462 serial, 115,200 B/s"),
                        ("receipt_vx462_9600", "5g  VX462 serial, 9,600 B/s")):
        f = figures(folder, name)
        row = label + ": call to cut / link time"
        if isinstance(f, dict) and "ratio" in f:
            ours = ms(f["to_cut_ms"]) + (", idle %s" % ms(f["idle_ms"]) if "idle_ms" in f else "")
            add(row, ours, ms(f["to_cut_ms"] / f["ratio"]) + " (link)", f["ratio"], "<= 1.010", f["ratio"] <= 1.01,
                digits=3)
        else:
            missing(row, f if isinstance(f, str) else "no result")

    f = figures(folder, "vendas")
    row = "6 VendasCPFCNPJ, 100,000 sales rows, against the bare ODBC fetch"
    if isinstance(f, dict) and "report_ms" in f and "fetch_ms" in f:
        ratio = f["report_ms"] / f["fetch_ms"]
        fetched = " (fetch, %d customers)" % f["rows"] if "rows" in f else " (fetch)"
        add(row, ms(f["report_ms"]), ms(f["fetch_ms"]) + fetched, ratio, "<= 2.00", ratio <= 2.0)
    else:
        missing(row, f if isinstance(f, str) else "the export is not built")

    f = figures(folder, "registro")
    if isinstance(f, dict) and "report_ms" in f and "fetch_ms" in f:
        row = "6b RegistroPaf, %d NFC-e, against the bare ODBC fetch of its six SELECTs" % f.get("j1", 0)
        ratio = f["report_ms"] / f["fetch_ms"]
        peak = " (peak %.1f MB, base %.1f MB)" % (f.get("peak_mb", 0), f.get("base_mb", 0))
        add(row, ms(f["report_ms"]) + peak, ms(f["fetch_ms"]) + " (fetch)", ratio, "<= 2.00, peak < 100 MB",
            ratio <= 2.0 and f.get("peak_mb", 1e9) < 100)
    else:
        missing("6b RegistroPaf against the bare ODBC fetch", f if isinstance(f, str) else "the export is not built")

    now, before = figures(folder, "latency"), figures(folder, "latency_nagle")
    for key, label in (("status_return_ms", "7a VX693_rConsultaStatusImpressora: call to return"),
                       ("line_return_ms", "7b one-line VX693_iImprimirTexto: call to return"),
                       ("line_cut_ms", "7c one-line print: call to the cut's last byte")):
        if isinstance(now, dict) and key in now:
            ref = "%s with Nagle on" % ms(before[key]) if isinstance(before, dict) and key in before else "-"
            add(label, ms(now[key]), ref, now[key] / 5.0, "<= 1.00 (5 ms)", now[key] <= 5.0)
        else:
            missing(label, now if isinstance(now, str) else "no result")
    now, before = figures(folder, "lines"), figures(folder, "lines_nagle")
    row = "7d 20 lines + cut, VX693 TCP 115,200 B/s: call to cut / link time"
    if isinstance(now, dict) and "ratio" in now:
        ours = "%.3f" % now["ratio"] + (", idle %s" % ms(now["idle_ms"]) if "idle_ms" in now else "")
        add(row, ours, "%.3f with Nagle on" % before["ratio"] if isinstance(before, dict) else "-",
            now["ratio"], "<= 1.010", now["ratio"] <= 1.01, digits=3)
    else:
        missing(row, now if isinstance(now, str) else "no result")

    header = ("row", "ours", "theirs / reference", "ratio", "target", "met?")
    # A row not measured tells why across the figure columns; it does not
    # widen them.
    measured = [r for r in rows if r[2] != "" or r[3] != ""]
    widths = [max(len(str(r[i])) for r in measured + [header]) for i in range(6)]
    widths[0] = max(len(str(r[0])) for r in rows + [header])
    line = lambda r: "  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip()
    print(line(header))
    print("  ".join("-" * w for w in widths))
    for r in rows:
        print(line(r) if r in measured else (str(r[0]).ljust(widths[0]) + "  " + r[1]))
    print()
    print("Speed ratios are their time over ours (above 1: we are faster); the XML ratio is our")
    print("throughput over theirs; link-time ratios are the time from the call to the cut's last")
    print("byte over the time the line needs for the bytes the printer received; row 7 ratios are")
    print("against the 5 ms budget of an export's own overhead. Medians of each run.")


if __name__ == "__main__":
    main(sys.argv[1])
