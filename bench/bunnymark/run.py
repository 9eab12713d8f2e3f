#!/usr/bin/env python3
"""One scene, N pictures of one 32 by 32 texture at random positions and angles drawn every
frame, by the host and by LOVE 11.4, headless with vsync off, both flat out (LOVE's per-frame
sleep is turned off). Two renderers: Mesa's software renderer, where rasterising dominates, and
Mesa's no-op driver (GALLIUM_NOOP=1: every GL call is taken, nothing is drawn), which shows the
CPU cost that a fast GPU leaves. Prints, per renderer and N, the medians of interleaved runs:
milliseconds per frame of each, their ratio, each one's main-thread CPU milliseconds per frame,
and the milliseconds from the start of the process to its first frame shown.

Both are timed by one rule, by frame_timer.c preloaded into each: every frame is drawn to the end
(glFinish) before it is shown, as on a window, where showing a frame waits until it is drawn.
Headless, the swap alone waits for nothing, and the frames counted would not all be drawn.

Usage: bench/bunnymark/run.py [game program (default build/game)] [--runs R] [--counts N,N,..]
                              [--renderers software,noop]
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "demo"))
from make_textures import png  # noqa: E402

COUNTS = [1000, 10000, 50000]
RUNS = 3
WARMUP_FRAMES = 20
MEASURE_MS = 3000

# The scene, shared by both: positions and angles from one seeded generator.
SCENE = """
local N, W, H = %(n)d, 1024, 768
math.randomseed(7)
local xs, ys, angles = {}, {}, {}
for i = 1, N do
  xs[i], ys[i], angles[i] = math.random() * (W - 32), math.random() * (H - 32), math.random() * 6.28
end
"""

HOST_BUNDLE = """-- START Textures.lua
Pictures = {
{Name="bunny.png";Texture="bunny";PosX=0;PosY=0;Width=32;Height=32;Rotate=false;Compress=false;},
}
-- END Textures.lua
%(scene)s
function A_Init()
  SetSystemResolution(W, H, W, H)
  LoadTextures("bunny;")
end
function A_Update(time)
  for i = 1, N do
    DrawPicture("src", "bunny.png", "x", xs[i], "y", ys[i], "angle", angles[i])
  end
end
function A_Loading() end
function A_MouseMove() end
function A_MouseDown() end
function A_MouseUp() end
function A_MouseWhell() end
function A_KeyDown() end
function A_ChangeResolution() end
function A_WOptions_OK_MouseUp_fromCode() end
function A_PauseGame() end
function G_PauseGame() end
function G_RePause() end
function G_EndGame() end
"""

LOVE_MAIN = """%(scene)s
love.timer.sleep = function() end -- flat out, as the host runs
local image
function love.load()
  image = love.graphics.newImage("bunny.png")
end
function love.draw()
  for i = 1, N do love.graphics.draw(image, xs[i] + 16, ys[i] + 16, angles[i], 1, 1, 16, 16) end
end
"""

LOVE_CONF = """function love.conf(t)
  t.window.width, t.window.height, t.window.vsync = 1024, 768, 0
  t.modules.audio, t.modules.sound, t.modules.joystick = false, false, false
end
"""

def bunny(x, y):
    d = ((x - 15.5) ** 2 + (y - 15.5) ** 2) ** 0.5
    return (240, 240, 255, 255) if d < 14 else (0, 0, 0, 0)


def build_timer(work):
    library = work / "frame_timer.so"
    subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", str(library),
                    str(Path(__file__).with_name("frame_timer.c")), "-ldl"], check=True)
    return library


# The environment of each renderer.
RENDERERS = {"software": {}, "noop": {"GALLIUM_NOOP": "1"}}


def run(command, folder, timer, renderer):
    """(ms per frame, main-thread CPU ms per frame, ms to the first frame), or None when the
    run failed."""
    out = folder / "result.txt"
    out.unlink(missing_ok=True)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               GAME_PACED_PRESENT="0", LD_PRELOAD=str(timer), FRAME_TIMER_OUT=str(out),
               FRAME_TIMER_WARMUP=str(WARMUP_FRAMES), FRAME_TIMER_MS=str(MEASURE_MS),
               FRAME_TIMER_LAUNCH_NS=str(time.clock_gettime_ns(time.CLOCK_MONOTONIC)),
               **RENDERERS[renderer])
    try:
        subprocess.run(command, cwd=folder, env=env, timeout=600, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None
    return tuple(float(v) for v in out.read_text().split()) if out.exists() else None


def host_scene(game, n, work):
    folder = work / ("host%d" % n)
    (folder / "data" / "Textures").mkdir(parents=True)
    shutil.copy(game, folder / "game")
    png(folder / "data" / "Textures" / "bunny.png", 32, 32, bunny)
    (folder / "data" / "AllLua.lua").write_text(HOST_BUNDLE % {"scene": SCENE % {"n": n}})
    return [str(folder / "game"), "-w"], folder


def love_scene(n, work):
    folder = work / ("love%d" % n)
    folder.mkdir()
    png(folder / "bunny.png", 32, 32, bunny)
    (folder / "main.lua").write_text(LOVE_MAIN % {"scene": SCENE % {"n": n}})
    (folder / "conf.lua").write_text(LOVE_CONF)
    return ["love", str(folder)], folder


def median(values):
    values = sorted(v for v in values if v is not None)
    return values[len(values) // 2] if values else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game", nargs="?", default=str(ROOT / "build" / "game"))
    parser.add_argument("--runs", type=int, default=RUNS)
    parser.add_argument("--counts", default=",".join(map(str, COUNTS)))
    parser.add_argument("--renderers", default=",".join(RENDERERS))
    args = parser.parse_args()
    renderers = args.renderers.split(",")
    game = Path(args.game).resolve()
    counts = [int(n) for n in args.counts.split(",")]
    if not shutil.which("love"):
        sys.exit("LOVE is not installed (apt-get install love)")
    with tempfile.TemporaryDirectory() as temp:
        work = Path(temp)
        timer = build_timer(work)
        scenes = {n: (host_scene(game, n, work), love_scene(n, work)) for n in counts}
        results = {(r, n, side): [] for r in renderers for n in counts for side in (0, 1)}
        # Interleaved, so that a change in the machine's load falls on both alike.
        for _ in range(args.runs):
            for r in renderers:
                for n in counts:
                    for side in (0, 1):
                        results[(r, n, side)].append(run(*scenes[n][side], timer, r))
    show = lambda v: "%.2f" % v if v is not None else "failed"
    print("%9s %8s %9s %9s %6s %9s %9s %9s %9s" % (
        "renderer", "N", "host ms", "LOVE ms", "ratio", "host CPU", "LOVE CPU", "host 1st",
        "LOVE 1st"))
    for r in renderers:
        for n in counts:
            (host, host_cpu, host_first), (love, love_cpu, love_first) = (
                [median(x[i] for x in results[(r, n, side)] if x) for i in (0, 1, 2)]
                for side in (0, 1))
            ratio = "%.2f" % (host / love) if host and love else "-"
            print("%9s %8d %9s %9s %6s %9s %9s %9s %9s" % (
                r, n, show(host), show(love), ratio, show(host_cpu), show(love_cpu),
                show(host_first), show(love_first)))


if __name__ == "__main__":
    main()
