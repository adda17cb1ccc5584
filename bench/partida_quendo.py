#!/usr/bin/env python3
"""How long `quendo ativar` takes from its start to its first TEF call, beyond the 300 ms start
timer: the process is started in a scratch folder against the stand-in PayGo Web library with the
trace boxes off, and the first line of the TEF API's own log (time-stamped to the millisecond) marks
the first call. Prints each run and the median.

  bench/partida_quendo.py [build folder, default build/gcc] [runs, default 10]
"""
import datetime
import os
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/gcc"
vezes = int(sys.argv[2]) if len(sys.argv) > 2 else 10
programa = os.path.abspath(os.path.join(build, "app", "quendo"))
biblioteca = os.path.abspath(os.path.join(build, "testlibs", "completa", "libPGWebLib.so"))

medidas = []
for i in range(vezes):
    with tempfile.TemporaryDirectory() as pasta:
        log = os.path.join(pasta, "tef.log")
        with open(os.path.join(pasta, "Quendo.ini"), "w") as f:
            f.write("[TEF]\r\nGP=1\r\nLog=%s\r\n" % log)
        open(os.path.join(pasta, "cenario.txt"), "w").close()
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", QUENDO_RASTRO="0", PathPGWebLib=biblioteca,
                   PGWEBLIB_SCENARIO=os.path.join(pasta, "cenario.txt"))
        inicio = datetime.datetime.now()
        t0 = time.monotonic()
        r = subprocess.run([programa, "ativar"], cwd=pasta, env=env, capture_output=True)
        total = (time.monotonic() - t0) * 1000
        if r.returncode != 0:
            sys.exit("quendo ativar exited %d: %s" % (r.returncode, r.stderr.decode(errors="replace")))
        with open(log, encoding="latin-1") as f:
            primeira = f.readline()
        # "dd/mm/yy hh:nn:ss:zzz - text"
        quando = datetime.datetime.strptime(primeira[:21], "%d/%m/%y %H:%M:%S:%f")
        ms = (quando - inicio).total_seconds() * 1000 - 300
        medidas.append(ms)
        print("run %2d: first TEF call %6.1f ms after start beyond the 300 ms timer (whole run %6.1f ms)"
              % (i + 1, ms, total))
print("median: %.1f ms" % statistics.median(medidas))
