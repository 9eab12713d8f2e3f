// HTTP requests, shaped like the calls that the online exchange makes and backed by libcurl:
// an internet handle, a connection to a server with a POST request on it or the GET of a
// URL, and the reading of the reply. Every handle belongs to the thread that uses it.
//
// A request's sending returns once the reply's status line and headers have arrived; its
// body is read afterwards. Redirects are not followed and status codes are not looked at:
// whatever the server answers is the reply, and a reply without a status line is all body
// (an HTTP/0.9 answer).
//
// With the environment variable GAME_HTTP_PORT set (a port number), connections meant for
// port 80 go to that port instead, so that tests can answer without privileges.
#pragma once

#include "platform/win/Win.h"

#include <atomic>
#include <cstdint>

using HINTERNET = struct InternetObject*;
using INTERNET_PORT = uint16_t;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0; // the environment's proxy settings
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr DWORD INTERNET_SERVICE_HTTP = 3;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_OPTION_CONNECT_TIMEOUT = 2; // ms to set up a connection
constexpr DWORD INTERNET_OPTION_SEND_TIMEOUT = 5;    // ms one send of a request may take
constexpr DWORD INTERNET_OPTION_RECEIVE_TIMEOUT = 6; // ms a transfer may go without progress

// Only the preconfigured access type is offered; null when it is another.
HINTERNET InternetOpenA(const char* agent, DWORD accessType, const char* proxy,
                        const char* proxyBypass, DWORD flags);

// Makes no connection yet; null for an empty server name, a service other than HTTP, or a
// user name or password (not offered).
HINTERNET InternetConnectW(HINTERNET internet, const char16_t* serverName, INTERNET_PORT port,
                           const char16_t* userName, const char16_t* password, DWORD service,
                           DWORD flags, uintptr_t context);

// A request of the verb "POST" (the one offered) for the object name (a path; null is "/").
// Bytes of the name that may not stand in a request line, "#" among them, are sent
// percent-encoded.
HINTERNET HttpOpenRequestA(HINTERNET connect, const char* verb, const char* objectName,
                           const char* version, const char* referrer,
                           const char* const* acceptTypes, DWORD flags, uintptr_t context);

// Sends the request with its extra header lines (CR LF between them) and body. False when
// the server cannot be reached or gives no reply headers (or, without a status line, no
// reply bytes) in time. Each call sends anew.
BOOL HttpSendRequestA(HINTERNET request, const char* headers, DWORD headersLength,
                      const void* optional, DWORD optionalLength);

// Sends a GET of an "http://" URL and waits for the reply headers; null when the URL is no
// such URL, or when sending fails as above.
HINTERNET InternetOpenUrlW(HINTERNET internet, const char16_t* url, const char16_t* headers,
                           DWORD headersLength, DWORD flags, uintptr_t context);

// The number of reply bytes that can be read now, waiting for more when none are; 0 at the
// end of the reply. False when the transfer failed before its end.
BOOL InternetQueryDataAvailable(HINTERNET file, DWORD* bytesAvailable, DWORD flags,
                                uintptr_t context);
BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD bytesToRead, DWORD* bytesRead);

BOOL InternetCloseHandle(HINTERNET handle);

// With a null handle, sets a default for the handles opened later. With a request handle,
// the one option offered is the send time-out: each later send of the request, connecting
// and awaiting the reply included, is given up after that many ms (0: no limit of its own).
BOOL InternetSetOption(HINTERNET handle, DWORD option, DWORD value);
// Puts the defaults that a null handle sets back to those of the start.
void ResetInternetOptions();

// Every transfer of the connections and URLs opened later from this internet handle fails
// as soon as the flag holds true; the flag must outlive them.
BOOL InternetSetAbortFlag(HINTERNET internet, const std::atomic<bool>* flag);
