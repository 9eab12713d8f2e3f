#!/usr/bin/env python3
"""One scene, N pictures of one 32 by 32 texture at random positions and angles drawn every
frame, by the host and by LOVE 11.4, headless with vsync off. Prints milliseconds per frame of
each and their ratio.

Each frame is drawn to the end before the next begins, as on a window, where showing a frame
waits until it is drawn. Headless, the swap shows nothing and waits for nothing, so LOVE's
rendering would run behind its frames, ever further until the driver's queue is full, and
the frames counted would not all be drawn: LOVE reads a pixel back at the end of each frame.
The host's Present already waits for its frame. The column "LOVE queued" shows LOVE without
that wait, as it runs headless.

Usage: bench/bunnymark/run.py [path to the game program]   (default: build/game)
"""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "demo"))
from make_textures import png  # noqa: E402

COUNTS = [1000, 10000, 50000]
WARMUP_FRAMES = 20
MEASURE_MS = 3000

# The scene and its timing, shared by both: positions and angles from one seeded generator.
SCENE = """
local N, W, H = %(n)d, 1024, 768
math.randomseed(7)
local xs, ys, angles = {}, {}, {}
for i = 1, N do
  xs[i], ys[i], angles[i] = math.random() * (W - 32), math.random() * (H - 32), math.random() * 6.28
end
local frames, startMs = 0, nil
local function Measured(nowMs)
  frames = frames + 1
  if frames == %(warmup)d then startMs = nowMs end
  if startMs and nowMs - startMs >= %(measure)d then
    local f = io.open("%(out)s", "w")
    f:write(string.format("%%.3f", (nowMs - startMs) / (frames - %(warmup)d)))
    f:close()
    return true
  end
  return false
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
  if Measured(time) then os.exit(0) end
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
local image, probe
function love.load()
  image = love.graphics.newImage("bunny.png")
  probe = love.graphics.newCanvas(1, 1)
end
-- Reading back a pixel drawn after the frame waits until GL has drawn the whole frame.
local function Finish()
  love.graphics.setCanvas(probe)
  love.graphics.clear()
  love.graphics.setCanvas()
  probe:newImageData()
end
function love.draw()
  for i = 1, N do love.graphics.draw(image, xs[i] + 16, ys[i] + 16, angles[i], 1, 1, 16, 16) end
  if %(finish)s then Finish() end
  if Measured(love.timer.getTime() * 1000) then love.event.quit() end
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


def run(command, folder, out):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               GAME_PACED_PRESENT="0")
    try:
        subprocess.run(command, cwd=folder, env=env, timeout=600, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None
    return float(out.read_text()) if out.exists() else None


def host_frame_ms(game, n, work):
    folder = work / ("host%d" % n)
    (folder / "data" / "Textures").mkdir(parents=True)
    shutil.copy(game, folder / "game")
    png(folder / "data" / "Textures" / "bunny.png", 32, 32, bunny)
    out = folder / "result.txt"
    scene = SCENE % {"n": n, "warmup": WARMUP_FRAMES, "measure": MEASURE_MS, "out": str(out)}
    (folder / "data" / "AllLua.lua").write_text(HOST_BUNDLE % {"scene": scene})
    return run([str(folder / "game"), "-w"], folder, out)


def love_frame_ms(n, work, finish):
    folder = work / ("love%d%s" % (n, "" if finish else "queued"))
    folder.mkdir()
    png(folder / "bunny.png", 32, 32, bunny)
    out = folder / "result.txt"
    scene = SCENE % {"n": n, "warmup": WARMUP_FRAMES, "measure": MEASURE_MS, "out": str(out)}
    finish = "true" if finish else "false"
    (folder / "main.lua").write_text(LOVE_MAIN % {"scene": scene, "finish": finish})
    (folder / "conf.lua").write_text(LOVE_CONF)
    return run(["love", str(folder)], folder, out)


def main():
    game = Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "game").resolve()
    if not shutil.which("love"):
        sys.exit("LOVE is not installed (apt-get install love)")
    print("%8s %12s %12s %8s %12s" % ("N", "host ms", "LOVE ms", "ratio", "LOVE queued"))
    with tempfile.TemporaryDirectory() as temp:
        work = Path(temp)
        for n in COUNTS:
            host = host_frame_ms(game, n, work)
            love, queued = love_frame_ms(n, work, True), love_frame_ms(n, work, False)
            ratio = "%.2f" % (host / love) if host and love else "-"
            show = lambda v: "%.2f" % v if v else "failed"
            print("%8d %12s %12s %8s %12s" % (n, show(host), show(love), ratio, show(queued)),
                  flush=True)


if __name__ == "__main__":
    main()
