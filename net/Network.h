#pragma once
// The network facade: the client's connections, one of each kind at a time, opened, pumped and
// closed here, and their reports handed to the game session (NetEvents).
//
// Start-up calls StartNetwork once; the main loop calls UpdateNetwork once a frame with the
// millisecond clock; shut-down calls DestroyNetwork. The login scene calls ConnectLoginServer;
// the login connection's hand-over to the channel server arrives at ConnectChannelServer.
//
//     StartNetwork();
//     SetNetEvents(&session);
//     ConnectLoginServer(address, "name", "password");
//     ...each frame: UpdateNetwork(now);
//     DestroyNetwork();
//
// Every UpdateNetwork pings each enciphered connection every kKeepAliveMs (the first one at
// once) and pumps each connection once: one receive and at most one send each, whatever the
// servers do. The protocol's cipher is weak (net/Cipher.h): the client suits trusted networks
// only. Main thread only; the state is process-wide.

#include "net/NetEvents.h"
#include "platform/NetSocket.h"

#include <cstdint>

class ClientLoginConn;

// Milliseconds between two keep-alive pings.
constexpr std::uint32_t kKeepAliveMs = 3000;

// Readies the socket layer. True on success; the client goes on either way.
bool StartNetwork();
// Destroys every connection (their destructors only: nothing is reported) and wipes the
// session key.
void DestroyNetwork();
// The frame's network work: keep-alive pings, then the login connection's pump.
void UpdateNetwork(std::uint32_t now);

// Where the connections' reports go; null: nowhere.
void SetNetEvents(NetEvents* events);

// Opens the login connection and queues the greeting; the name and password are kept (cut to
// 16 bytes) until the challenge needs them. With a login connection already there, logs
// "Already connected to login server." and returns it. Null when no socket can be made.
ClientLoginConn* ConnectLoginServer(const NetAddress& address, const char* userId, const char* password);
// The login connection, or null.
ClientLoginConn* GetLoginConnection();
// True from ConnectLoginServer until the login connection's socket connects or it ends.
bool IsLoginConnecting();

// The login server named the channel server, the account number and the cookie that lets the
// client in there. Handed to the channel client's hook.
void ConnectChannelServer(std::uint32_t userNumber, const NetAddress& address, std::uint32_t cookie);
// Who takes ConnectChannelServer's hand-over; null: nobody (it is only logged).
using ChannelConnectHook = void (*)(std::uint32_t userNumber, const NetAddress& address, std::uint32_t cookie);
void SetChannelConnectHook(ChannelConnectHook hook);

// In launcher mode the login sends the launcher's 60-byte credential block and takes the text
// at its byte 28 as the secret. The reader fills block (60 bytes) and answers true in launcher
// mode; null or false: the player's own name and password.
using LauncherBlockReader = bool (*)(std::uint8_t* block);
void SetLauncherBlockReader(LauncherBlockReader reader);
