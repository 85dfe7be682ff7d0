#pragma once
// LauncherBridge: the client's side of its handshake with the launcher that started it.
//
// The launcher listens on a Unix-domain socket in the user's runtime directory, named by the
// launcher's title text. Right at the end of start-up the bridge looks for it, makes sure it
// runs as the same user, and exchanges data only: it sends the handshake text (36 characters
// and a terminating zero) followed by the client's process id, and reads the launcher's answer,
// two 32-bit little-endian numbers: whether the launcher takes the client (0 refuses) and the
// result of its own initialisation (0 failed). The client is in launcher mode only when a
// launcher answered with both non-zero. Nothing received is ever called or used as an address.
//
//     LauncherBridge bridge;
//     client.launcherMode = bridge.Open(window);    // false without a launcher: no message
//     ...each frame in launcher mode: bridge.Poll();
//
// Main thread only.

#include <cstdint>
#include <memory>

class LocalSocket;

class LauncherBridge {
public:
    // The launcher's socket name and the client's handshake text, both GUID texts.
    static constexpr char kLauncherTitle[] = "5c1d8e2a-7f3b-4a96-b0d4-93e6a1f2c857";
    static constexpr char kHandshakeText[] = "b7a94f20-3e6c-4d1b-8a52-6f0e9c3d14ab";
    // How long the launcher has to answer, milliseconds.
    static constexpr int kAnswerTimeoutMs = 2000;

    LauncherBridge();
    ~LauncherBridge();
    LauncherBridge(const LauncherBridge&) = delete;
    LauncherBridge& operator=(const LauncherBridge&) = delete;

    // The handshake with the launcher for clientWindow. False when there is no launcher (not
    // logged) or it refused (logged).
    bool Open(void* clientWindow);
    // Closes the connection once the launcher has hung up.
    void Poll();

    std::uint32_t GetInitResult() const { return initResult; }
    bool IsConnected() const { return connection != nullptr; }
    // The socket name looked for (tests point it elsewhere).
    void SetSocketName(const char* name) { socketName = name; }

private:
    void* clientWindow = nullptr;
    std::unique_ptr<LocalSocket> connection;   // the launcher, while it is there
    std::uint32_t initResult = 0;
    const char* socketName = kLauncherTitle;
};
