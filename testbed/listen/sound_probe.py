#!/usr/bin/env python3
"""sound_probe.py MONITOR -- COMMAND...: runs COMMAND while recording the sound server's MONITOR
source (parec, raw), and prints, in the order they happen, on one clock (seconds from the start):
  T line TEXT    each line COMMAND writes on its standard output
  T sound        sound above silence begins after at least a short silence
  T quiet        the last sound above silence before such a silence
and at the end "T status N", COMMAND's exit status. The sound's times are those at which its
samples reach this program, which is what a listener's ear stands for; they lag the speaker by the
recorder's own buffer (a hundredth of a second asked for).

A null sink's monitor gives no samples until the first sound above silence, and then gives them
late by a second and more; so a short noise is played first (again every 2 s until it is heard),
and COMMAND starts once the monitor has given it and then a silence."""
import os
import select
import selectors
import subprocess
import sys
import time

RATE = 22050
WINDOW = RATE // 100          # samples in 10 ms
THRESHOLD = 328               # -40 dB of full scale
SILENCE = 0.3                 # seconds of silence that separate two sounds


def loud_at(data):
    return any(abs(int.from_bytes(data[i:i + 2], "little", signed=True)) > THRESHOLD
               for i in range(0, len(data) - 1, 8))


def prime(rec):
    heard, quiet_since, give_up, next_noise = False, None, time.monotonic() + 20, 0
    while time.monotonic() < give_up:
        if not heard and time.monotonic() >= next_noise:
            noise = subprocess.Popen(["pacat", "--raw", "--format=s16le", "--rate=%d" % RATE, "--channels=1"],
                                     stdin=subprocess.PIPE)
            noise.communicate(os.urandom(2 * RATE // 5))
            next_noise = time.monotonic() + 2
        ready, _, _ = select.select([rec.stdout], [], [], 0.2)
        if not ready:
            continue
        data = os.read(rec.stdout.fileno(), 4096)
        if loud_at(data):
            heard, quiet_since = True, None
        elif heard:
            quiet_since = quiet_since or time.monotonic()
            if time.monotonic() - quiet_since >= SILENCE:
                return True
    return False


class Timeline:
    """The run's lines and the sound's edges, written in the order they happen."""

    def __init__(self, out):
        self.out = out
        self.line_part = b""
        self.pending = b""
        self.loud = False
        self.last_loud = None

    def lines(self, data, now):
        self.line_part += data
        while b"\n" in self.line_part:
            text, self.line_part = self.line_part.split(b"\n", 1)
            self.out.write("%.3f line %s\n" % (now, text.decode("utf-8", "replace")))

    # The clock of the samples: each chunk's last sample arrived now; those before it, earlier.
    def samples(self, data, now):
        self.pending += data
        windows = len(self.pending) // (2 * WINDOW)
        for w in range(windows):
            chunk = self.pending[w * 2 * WINDOW:(w + 1) * 2 * WINDOW]
            at = now - (windows - 1 - w) * WINDOW / RATE
            if loud_at(chunk):
                if not self.loud:
                    self.out.write("%.3f sound\n" % at)
                    self.loud = True
                self.last_loud = at
            elif self.loud and at - self.last_loud >= SILENCE:
                self.out.write("%.3f quiet\n" % self.last_loud)
                self.loud = False
        self.pending = self.pending[windows * 2 * WINDOW:]

    # The last sound's tail.
    def tail(self, rec, t0):
        end = time.monotonic() + SILENCE + 0.2
        while self.loud and time.monotonic() < end:
            data = os.read(rec.stdout.fileno(), 65536)
            now = time.monotonic() - t0
            if loud_at(data):
                self.last_loud = now
        if self.loud:
            self.out.write("%.3f quiet\n" % self.last_loud)


def follow(rec, run, t0, timeline):
    selector = selectors.DefaultSelector()
    selector.register(rec.stdout, selectors.EVENT_READ, "rec")
    selector.register(run.stdout, selectors.EVENT_READ, "run")
    while True:
        events = selector.select(timeout=0.5)
        now = time.monotonic() - t0
        for key, _ in events:
            data = os.read(key.fileobj.fileno(), 65536)
            if key.data == "rec":
                timeline.samples(data, now)
            elif data:
                timeline.lines(data, now)
            else:
                selector.unregister(run.stdout)
        timeline.out.flush()
        if run.poll() is not None and run.stdout not in [k.fileobj for k in selector.get_map().values()]:
            break


def main():
    if len(sys.argv) < 4 or sys.argv[2] != "--":
        sys.stderr.write("usage: sound_probe.py MONITOR -- COMMAND...\n")
        return 2
    monitor, command = sys.argv[1], sys.argv[3:]
    rec = subprocess.Popen(["parec", "-d", monitor, "--raw", "--format=s16le", "--rate=%d" % RATE,
                            "--channels=1", "--latency-msec=10"], stdout=subprocess.PIPE)
    if not prime(rec):
        sys.stderr.write("sound_probe: the monitor %s gave no sound of a noise played to it\n" % monitor)
        rec.terminate()
        return 1
    t0 = time.monotonic()
    run = subprocess.Popen(command, stdout=subprocess.PIPE)
    timeline = Timeline(sys.stdout)
    follow(rec, run, t0, timeline)
    timeline.tail(rec, t0)
    rec.terminate()
    rec.wait()
    sys.stdout.write("%.3f status %d\n" % (time.monotonic() - t0, run.returncode))
    return 0


if __name__ == "__main__":
    sys.exit(main())
