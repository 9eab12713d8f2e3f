// The real program on an X server: its game in a thread of its own until it ends or is closed,
// and where a player finds its window there.
#pragma once

#include "GameProcess.h"
#include "XServer.h"

#include <string>
#include <thread>
#include <vector>

class GameOnX {
public:
    // Starts the folder's game on the server with the arguments and the settings added to the
    // X ones.
    GameOnX(const HeadlessX& x, const ProgramFolder& folder,
            std::vector<std::string> arguments = {"-w"},
            const std::vector<std::string>& environment = {}, int timeoutMs = 60000);
    // Closes the game when it still runs.
    ~GameOnX() { Close(); }
    GameOnX(const GameOnX&) = delete;
    GameOnX& operator=(const GameOnX&) = delete;

    // Asks the game to close, as a player's close request does, and waits for it to end.
    void Close();
    // Waits for the game to end by itself.
    const RunResult& Ended();

private:
    const ProgramFolder& folder_;
    RunResult run_;
    std::thread thread_;
};

// The client area of a windowed 640 by 480 game, centred on the screen less the frame's caption
// and border, inside the window manager's own frame when there is one.
Box WindowedGame(const HeadlessX& x);
