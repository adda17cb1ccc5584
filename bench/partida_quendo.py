#!/usr/bin/env python3
"""How fast and how big the real `quendo` is, run as a caller runs it, in a scratch folder against the
stand-in PayGo Web library with the trace boxes off:

- `quendo ativar`: from its start to its first TEF call, beyond the 300 ms start timer (the first
  line of the TEF API's own log, time-stamped to the millisecond, marks the first call);
- `quendo venda 03 <id> 1999`, approved with both receipt copies printed to a file port: from the
  process's start to the result file written (the file's modification time), median and worst,
  against the goal of 400 ms with the 300 ms start timer included;
  the part from the first TEF call on (payment, durable storing, confirmation) is shown apart;
- the peak memory (maximum resident set) of every run, against the goal of 60 MB.

Prints each run, then the summary.

  bench/partida_quendo.py [build folder, default build/gcc] [runs, default 20]
"""
import datetime
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/gcc"
vezes = int(sys.argv[2]) if len(sys.argv) > 2 else 20
programa = os.path.abspath(os.path.join(build, "app", "quendo"))
biblioteca = os.path.abspath(os.path.join(build, "testlibs", "completa", "libPGWebLib.so"))

APROVADA = (
    "[transaction]\nstep = 0\nresult.50 = 77\nresult.53 = REDE\nresult.54 = LOJA1\n"
    "result.66 = APROVADA\nresult.67 = 1\nresult.68 = L77\nresult.69 = E77\nresult.70 = AUT77\n"
    "result.41 = 1\nresult.37 = 1999\nresult.84 = VIA CLIENTE\\x0D\\x0ACREDITO 19,99\n"
    "result.83 = VIA LOJA\\x0D\\x0AASSINATURA\n"
)


def rodar(pasta, args, cenario):
    """Runs quendo in `pasta`; returns (wall-clock start in ns, whole run in ms, peak RSS in KiB)."""
    with open(os.path.join(pasta, "cenario.txt"), "w") as f:
        f.write(cenario)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUENDO_RASTRO="0", PathPGWebLib=biblioteca,
               PGWEBLIB_SCENARIO=os.path.join(pasta, "cenario.txt"), LC_ALL="C.UTF-8")
    inicio = time.time_ns()
    t0 = time.monotonic()
    p = subprocess.Popen([programa] + args, cwd=pasta, env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    erros = p.stderr.read()
    _, status, uso = os.wait4(p.pid, 0)
    p.returncode = os.waitstatus_to_exitcode(status)
    total = (time.monotonic() - t0) * 1000
    if p.returncode != 0:
        sys.exit("quendo %s exited %d: %s" % (" ".join(args), p.returncode, erros.decode(errors="replace")))
    return inicio, total, uso.ru_maxrss


ativar, venda, vendaTEF, picos = [], [], [], []
for i in range(vezes):
    with tempfile.TemporaryDirectory() as pasta:
        log = os.path.join(pasta, "tef.log")
        with open(os.path.join(pasta, "Quendo.ini"), "w") as f:
            f.write("[TEF]\r\nGP=1\r\nLog=%s\r\n[Quendo]\r\nExibirRastro=0\r\n" % log)
        inicio, total, pico = rodar(pasta, ["ativar"], "")
        with open(log, encoding="latin-1") as f:
            primeira = f.readline()
        # "dd/mm/yy hh:nn:ss:zzz - text", in local time
        quando = datetime.datetime.strptime(primeira[:21], "%d/%m/%y %H:%M:%S:%f")
        ms = (quando.timestamp() * 1e9 - inicio) / 1e6 - 300
        ativar.append(ms)
        picos.append(pico)
        print("run %2d: ativar: first TEF call %6.1f ms after start beyond the 300 ms timer "
              "(whole run %6.1f ms, peak RSS %5.1f MB)" % (i + 1, ms, total, pico / 1024))

    with tempfile.TemporaryDirectory() as pasta:
        with open(os.path.join(pasta, "Quendo.ini"), "w") as f:
            f.write("[TEF]\r\nGP=1\r\nLog=%s\r\n[Quendo]\r\nExibirRastro=0\r\n"
                    "[PosPrinter]\r\nPorta=FILE:%s\r\n"
                    % (os.path.join(pasta, "tef.log"), os.path.join(pasta, "impressora.bin")))
        inicio, total, pico = rodar(pasta, ["venda", "03", "BENCH%d" % i, "1999"], APROVADA)
        resultado = os.path.join(pasta, "tmp", "tef_03_BENCH%d.txt" % i)
        with open(resultado, "rb") as f:
            if not f.read().startswith(b"OK|"):
                sys.exit("venda was not approved")
        escrito = os.stat(resultado).st_mtime_ns
        ms = (escrito - inicio) / 1e6
        # The part of it from the first TEF call on: the payment, its storing and confirmation.
        with open(os.path.join(pasta, "tef.log"), encoding="latin-1") as f:
            primeira = datetime.datetime.strptime(f.readline()[:21], "%d/%m/%y %H:%M:%S:%f")
        tef = (escrito - primeira.timestamp() * 1e9) / 1e6
        venda.append(ms)
        vendaTEF.append(tef)
        picos.append(pico)
        print("run %2d: venda:  result file written %6.1f ms after start, %6.1f ms after the first TEF call "
              "(whole run %6.1f ms, peak RSS %5.1f MB)" % (i + 1, ms, tef, total, pico / 1024))

print()
print("ativar, first TEF call beyond the 300 ms timer: median %.1f ms" % statistics.median(ativar))
print("venda, start to result file (300 ms timer included): median %.1f ms, worst %.1f ms (goal: median <= 400)"
      % (statistics.median(venda), max(venda)))
print("venda, first TEF call to result file: median %.1f ms" % statistics.median(vendaTEF))
print("peak RSS over %d runs: median %.1f MB, worst %.1f MB (goal: < 60)"
      % (len(picos), statistics.median(picos) / 1024, max(picos) / 1024))
