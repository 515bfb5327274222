/*
 * Provides a loopback HTTP server that plays scripted replies, a listener whose accept queue is
 * kept full, and a bare client. ScriptedServer's constructor opens a wake channel and a listening
 * socket, then starts an acceptor thread. Each accepted connection gets a worker that reads the
 * request head, records it, picks a handler by path and plays that handler's Script step by step.
 * Rules, recorded requests, counters and workers share one mutex, and a condition variable wakes
 * waiters when a request or peer close is recorded. Every wait also polls the wake descriptor, so
 * the destructor can stop all threads with one byte.
 */
#include "tests/support/scripted_server.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace orvane::test {

namespace {

// ---- The sockets underneath: POSIX, or Winsock 2 on Windows. Everything below goes through
// these few helpers.

#ifdef _WIN32

using PollFd = WSAPOLLFD;

bool start_sockets() {
  // The static local runs WSAStartup once per process, even with many threads; later calls only
  // return the stored result.
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

Socket new_socket(int type) {
  if (!start_sockets()) return kNoSocket;
  // WSA_FLAG_NO_HANDLE_INHERIT plays the part SOCK_CLOEXEC plays on POSIX, keeping the socket out
  // of child processes.
  const SOCKET s = WSASocketW(AF_INET, type, 0, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  return s == INVALID_SOCKET ? kNoSocket : static_cast<Socket>(s);
}

SOCKET native(Socket s) { return static_cast<SOCKET>(s); }
void close_socket(Socket s) { ::closesocket(native(s)); }
int poll_sockets(PollFd* fds, unsigned count, int timeout_ms) {
  return ::WSAPoll(fds, count, timeout_ms);
}
void set_nonblocking(Socket s) {
  u_long on = 1;
  ::ioctlsocket(native(s), FIONBIO, &on);
}
Socket accept_nonblocking(Socket listener) {
  const SOCKET s = ::accept(native(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) return kNoSocket;
  set_nonblocking(static_cast<Socket>(s));
  return static_cast<Socket>(s);
}
long recv_some(Socket s, char* buffer, std::size_t size) {
  return ::recv(native(s), buffer, static_cast<int>(size), 0);
}
long send_some(Socket s, const char* data, std::size_t size) {
  // Winsock takes an int length, so a call sends at most 1 GiB; send_all's loop covers the rest.
  return ::send(native(s), data, static_cast<int>(std::min<std::size_t>(size, 1u << 30)), 0);
}
bool try_again() {
  const int error = ::WSAGetLastError();
  // An interrupted call counts as transient, the same as a would-block.
  return error == WSAEWOULDBLOCK || error == WSAEINTR;
}
void shutdown_sending(Socket s) { ::shutdown(native(s), SD_SEND); }

// Wakes a poll: a datagram socket on loopback that the server sends itself a byte through.
bool make_wake(Socket& read_end, Socket& write_end) {
  // WSAPoll accepts only sockets, not pipes. So the wake channel is a UDP pair: read_end is bound
  // to a loopback port the system picks, that port is read back, and write_end is connected to it.
  read_end = new_socket(SOCK_DGRAM);
  write_end = new_socket(SOCK_DGRAM);
  if (read_end == kNoSocket || write_end == kNoSocket) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof addr;
  return ::bind(native(read_end), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
         ::getsockname(native(read_end), reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
         ::connect(native(write_end), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}
// The byte is never read, so the read end stays readable. Every later poll in every thread sees
// it, and one call stops them all.
void wake(Socket write_end) {
  const char byte = 1;
  ::send(native(write_end), &byte, 1, 0);
}

// Windows cannot tell how many connections wait in the accept queue, only whether one does.
std::size_t queued_connections(Socket listener) {
  PollFd p{native(listener), POLLIN, 0};
  // Gives only 0 or 1, so accepted_count can undercount several queued connections here.
  return ::WSAPoll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0 ? 1 : 0;
}

#else

using PollFd = pollfd;

Socket new_socket(int type) {
  // SOCK_CLOEXEC keeps the descriptor out of programs the tests launch.
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  return fd < 0 ? kNoSocket : fd;
}

int native(Socket s) { return static_cast<int>(s); }
void close_socket(Socket s) { ::close(native(s)); }
int poll_sockets(PollFd* fds, unsigned count, int timeout_ms) {
  return ::poll(fds, count, timeout_ms);
}
void set_nonblocking(Socket s) {
  ::fcntl(native(s), F_SETFL, ::fcntl(native(s), F_GETFL, 0) | O_NONBLOCK);
}
Socket accept_nonblocking(Socket listener) {
  // accept4 sets non-blocking and close-on-exec in the same call, with no window between accept
  // and fcntl.
  const int fd = ::accept4(native(listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  return fd < 0 ? kNoSocket : fd;
}
long recv_some(Socket s, char* buffer, std::size_t size) {
  return ::recv(native(s), buffer, size, 0);
}
long send_some(Socket s, const char* data, std::size_t size) {
  // MSG_NOSIGNAL makes a write to a vanished peer fail with an error instead of raising SIGPIPE in
  // the test process.
  return ::send(native(s), data, size, MSG_NOSIGNAL);
}
bool try_again() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }
void shutdown_sending(Socket s) { ::shutdown(native(s), SHUT_WR); }

bool make_wake(Socket& read_end, Socket& write_end) {
  int wake[2];
  if (::pipe(wake) != 0) return false;
  read_end = wake[0];
  write_end = wake[1];
  return true;
}
void wake(Socket write_end) {
  const char byte = 1;
  // The result is ignored; one byte is enough to leave the pipe readable for good.
  [[maybe_unused]] auto written = ::write(native(write_end), &byte, 1);
}

std::size_t queued_connections(Socket listener) {
  tcp_info info{};
  socklen_t length = sizeof info;
  // On a listening socket this field is the length of the accept queue.
  if (::getsockopt(native(listener), IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return 0;
  // Returns 0 when getsockopt fails, so the count then covers accepted connections only.
  return info.tcpi_unacked;
}

#endif

// Address and port are put in network byte order, as bind and connect expect.
sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  return addr;
}

// Binds a TCP socket to a loopback port (0: a free one) and listens; the port, or 0 on failure.
std::uint16_t listen_on_loopback(Socket s, int backlog, std::uint16_t wanted = 0) {
  // With wanted 0 the system picks a free port; getsockname then reports which one it was.
  sockaddr_in addr = loopback(wanted);
  socklen_t len = sizeof addr;
  if (::bind(native(s), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(native(s), backlog) != 0 ||
      ::getsockname(native(s), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return 0;
  return ntohs(addr.sin_port);
}

// Request heads are cut at 64 KiB. After 10,000 accepted connections the acceptor stops. Reading a
// request gives up after 30 s. After the script, the peer gets 1 s to finish. Waits wake every 100
// ms to recheck m_stopping.
constexpr std::size_t kMaxRequestBytes = 64 * 1024;
constexpr std::size_t kMaxConnections = 10000;
constexpr Millis kMaxRequestWait{30000};
constexpr Millis kCloseGrace{1000};
constexpr int kPollSliceMs = 100;

// Each char is passed to tolower as unsigned char, so bytes above 127 do not give tolower a
// negative value.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string trim(const std::string& text) {
  // Only spaces and tabs are trimmed; an all-blank value becomes empty.
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Unknown codes get "Status", so head() still writes a well-formed status line.
const char* reason_of(int code) {
  switch (code) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Status";
  }
}

// Waits for `events` on fd or for the wake descriptor; true when fd is ready.
bool wait_fd(Socket fd, short events, Socket wake_fd, int timeout_ms, bool* woken) {
  PollFd fds[2] = {{native(fd), events, 0}, {native(wake_fd), POLLIN, 0}};
  const int n = poll_sockets(fds, 2, timeout_ms);
  // A timeout and a poll error both read as not ready.
  if (n <= 0) return false;
  // The wake is checked before fd, so a stop wins even when fd is ready too.
  if (fds[1].revents != 0) {
    *woken = true;
    return false;
  }
  return fds[0].revents != 0;
}

// Without a blank line the whole raw text is treated as the head, and complete stays false.
// Example: "GET /p?x=1 HTTP/1.1\r\nHost: a\r\n\r\n" gives method GET, target /p?x=1, version
// HTTP/1.1 and one header (Host, a).
void parse_request(Request& request) {
  const auto head_end = request.raw.find("\r\n\r\n");
  request.complete = head_end != std::string::npos;
  const std::string head = request.raw.substr(0, head_end);
  std::size_t line_start = 0;
  bool first = true;
  while (line_start < head.size()) {
    auto line_end = head.find("\r\n", line_start);
    if (line_end == std::string::npos) line_end = head.size();
    const std::string line = head.substr(line_start, line_end - line_start);
    line_start = line_end + 2;
    if (first) {
      first = false;
      const auto a = line.find(' ');
      const auto b = line.find(' ', a == std::string::npos ? a : a + 1);
      // A request line without two spaces leaves method empty. handler_for then ignores the path
      // rules and uses the default or the 404.
      if (a == std::string::npos || b == std::string::npos) return;
      request.method = line.substr(0, a);
      request.target = line.substr(a + 1, b - a - 1);
      request.version = line.substr(b + 1);
      continue;
    }
    const auto colon = line.find(':');
    // Lines without a colon are skipped; repeated headers are all kept, in arrival order.
    if (colon == std::string::npos) continue;
    request.headers.emplace_back(line.substr(0, colon), trim(line.substr(colon + 1)));
  }
}

}  // namespace

// ---- Request

std::string Request::path() const { return target.substr(0, target.find('?')); }

// Everything after the first "?", or empty when there is none, the counterpart of path().
std::string Request::query() const {
  const auto q = target.find('?');
  return q == std::string::npos ? std::string() : target.substr(q + 1);
}

// Compares names case-insensitively and returns the first match. A missing header and an empty one
// both give "", which is why has_header exists.
std::string Request::header(const std::string& name) const {
  const std::string wanted = lower(name);
  for (const auto& [key, value] : headers) {
    if (lower(key) == wanted) return value;
  }
  return {};
}

bool Request::has_header(const std::string& name) const {
  const std::string wanted = lower(name);
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return lower(h.first) == wanted; });
}

// ---- Script

Script& Script::send(std::string bytes) {
  // Each builder call appends one step and returns the Script, so calls chain, and play() runs the
  // steps in that order.
  m_steps.push_back({Step::Kind::send, std::move(bytes), Millis{0}, 0});
  return *this;
}

Script& Script::sleep(Millis delay) {
  m_steps.push_back({Step::Kind::sleep, {}, delay, 0});
  return *this;
}

Script& Script::trickle(std::string bytes, Millis gap) {
  m_steps.push_back({Step::Kind::trickle, std::move(bytes), gap, 0});
  return *this;
}

// The chunk is repeated until max_bytes in all have gone out; the last copy is cut short to fit.
Script& Script::endless(std::string chunk, std::size_t max_bytes) {
  m_steps.push_back({Step::Kind::endless, std::move(chunk), Millis{0}, max_bytes});
  return *this;
}

Script& Script::hang() {
  m_steps.push_back({Step::Kind::hang, {}, Millis{0}, 0});
  return *this;
}

Script& Script::close() {
  m_steps.push_back({Step::Kind::close, {}, Millis{0}, 0});
  return *this;
}

Script& Script::reset() {
  m_steps.push_back({Step::Kind::reset, {}, Millis{0}, 0});
  return *this;
}

// ---- Reply

namespace Reply {

// Each extra header must end in CRLF; the final CRLF closes the head. Example: head(204) is
// "HTTP/1.0 204 No Content\r\n\r\n".
std::string head(int code, const std::string& extra_headers) {
  return "HTTP/1.0 " + std::to_string(code) + " " + reason_of(code) + "\r\n" + extra_headers +
         "\r\n";
}

Script status(int code, std::string body) {
  // Content-Length is the body's exact size, so a client can tell the body is whole.
  const std::string headers =
      "Content-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  return Script().send(head(code, headers) + body);
}

Script ok(std::string body) { return status(200, std::move(body)); }

// With no length, only the connection's close marks the end of the body.
Script without_length(int code, std::string body) {
  return Script().send(head(code, "Content-Type: text/html\r\n") + body);
}

Script redirect(std::string location, int code) {
  // The body is a small link to the target, and its length is announced too.
  const std::string body = "<a href=\"" + location + "\">moved</a>";
  return Script().send(head(code, "Location: " + location + "\r\nContent-Length: " +
                                      std::to_string(body.size()) + "\r\n") +
                       body);
}

Script raw(std::string bytes) { return Script().send(std::move(bytes)); }

// Sends the given bytes, then holds the connection open until the client closes it.
Script headers_then_hang(std::string headers) { return Script().send(std::move(headers)).hang(); }

}  // namespace Reply

// ---- ScriptedServer

ScriptedServer::ScriptedServer() : ScriptedServer(0) {}

// On any failure the constructor returns early with m_port still 0, so base_url is empty and no
// acceptor thread runs.
ScriptedServer::ScriptedServer(std::uint16_t wanted_port) {
  if (!make_wake(m_wake_read, m_wake_write)) return;
  m_listen_fd = new_socket(SOCK_STREAM);
  if (m_listen_fd == kNoSocket) return;
  const int yes = 1;
#ifdef _WIN32
  // Windows' SO_REUSEADDR would let a second server take a fixed port from the first.
  if (wanted_port != 0)
    ::setsockopt(native(m_listen_fd), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&yes), sizeof yes);
  else
#endif
    ::setsockopt(native(m_listen_fd), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&yes),
                 sizeof yes);
  // Backlog of 64; a fixed port that is already taken fails here.
  const std::uint16_t port = listen_on_loopback(m_listen_fd, 64, wanted_port);
  if (port == 0) return;
  m_port = port;
  // Non-blocking, so accept on a connection that vanished after the poll returns at once instead
  // of blocking under the lock.
  set_nonblocking(m_listen_fd);
  // Started last, once the listening and wake sockets exist, since accept_loop uses both.
  m_acceptor = std::thread([this] { accept_loop(); });
}

ScriptedServer::~ScriptedServer() {
  // Order matters. Flag first, then wake, so every poll returns. The acceptor is joined first so
  // no worker can be added after the swap.
  m_stopping = true;
  if (m_wake_write != kNoSocket) wake(m_wake_write);
  if (m_acceptor.joinable()) m_acceptor.join();
  // The workers are swapped out under the lock and joined outside it. Workers take m_mutex
  // themselves, so joining while holding it could deadlock.
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(m_mutex);
    workers.swap(m_workers);
  }
  for (auto& worker : workers) worker.join();
  // Sockets close only after every thread is joined, so no thread polls a closed descriptor.
  for (Socket fd : {m_listen_fd, m_wake_read, m_wake_write}) {
    if (fd != kNoSocket) close_socket(fd);
  }
}

std::string ScriptedServer::base_url() const {
  return m_port == 0 ? std::string() : "http://127.0.0.1:" + std::to_string(m_port);
}

void ScriptedServer::on(const std::string& path, Script script) {
  // The script is copied into the handler, so every request to the path plays the same steps.
  on(path, Handler([script](const Request&) { return script; }));
}

void ScriptedServer::on(const std::string& path, Handler handler) {
  std::lock_guard lock(m_mutex);
  // A second rule for the same path replaces the first.
  m_rules[path] = std::move(handler);
}

void ScriptedServer::set_default(Script script) {
  set_default(Handler([script](const Request&) { return script; }));
}

void ScriptedServer::set_default(Handler handler) {
  std::lock_guard lock(m_mutex);
  m_default = std::move(handler);
}

void ScriptedServer::set_request_idle(Millis idle) {
  std::lock_guard lock(m_mutex);
  m_request_idle = idle;
}

std::vector<Request> ScriptedServer::requests() const {
  std::lock_guard lock(m_mutex);
  return m_requests;
}

std::size_t ScriptedServer::connection_count() const {
  std::lock_guard lock(m_mutex);
  return m_requests.size();
}

bool ScriptedServer::wait_for_requests(std::size_t count, Millis timeout) const {
  std::unique_lock lock(m_mutex);
  // record() and the hang step notify m_changed, so this returns as soon as the count is reached,
  // or false at timeout.
  return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

std::size_t ScriptedServer::accepted_count() const {
  // Taken under the lock the acceptor holds around accept(), so no connection is counted
  // twice or missed between the queue and the count.
  std::lock_guard lock(m_mutex);
  // Connections still waiting in the accept queue count as well, so a client's connect is seen
  // before the acceptor takes it.
  const std::size_t queued = m_listen_fd == kNoSocket ? 0 : queued_connections(m_listen_fd);
  return m_accepted + queued;
}

std::size_t ScriptedServer::peer_closed_count() const {
  std::lock_guard lock(m_mutex);
  return m_peer_closed;
}

bool ScriptedServer::wait_for_peer_closes(std::size_t count, Millis timeout) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [&] { return m_peer_closed >= count; });
}

void ScriptedServer::accept_loop() {
  while (!m_stopping) {
    bool woken = false;
    // A plain timeout just loops to recheck m_stopping; a wake ends the acceptor.
    if (!wait_fd(m_listen_fd, POLLIN, m_wake_read, kPollSliceMs, &woken)) {
      if (woken) return;
      continue;
    }
    std::lock_guard lock(m_mutex);
    // Past the cap the acceptor exits; later connects stay queued and unanswered.
    if (m_accepted >= kMaxConnections) return;
    // The listening socket does not block: a connection gone since the poll frees the lock.
    const Socket fd = accept_nonblocking(m_listen_fd);
    if (fd == kNoSocket) continue;
    // The index is the order of acceptance and becomes Request::connection.
    const std::size_t index = m_accepted++;
    // Worker threads are kept until the destructor joins them.
    m_workers.emplace_back([this, fd, index] { serve(fd, index); });
  }
}

void ScriptedServer::serve(Socket fd, std::size_t index) {
  // The request is recorded before its handler runs, so wait_for_requests sees it even when the
  // script hangs.
  Request request = read_request(fd, index);
  record(request);
  // handler_for returns a copy, so the handler runs without the lock held.
  const Script script = handler_for(request)(request);
  play(fd, script);
}

Request ScriptedServer::read_request(Socket fd, std::size_t index) {
  Request request;
  request.connection = index;
  // The idle setting is read once, so a change during a read affects only later connections.
  Millis idle;
  {
    std::lock_guard lock(m_mutex);
    idle = m_request_idle;
  }
  // A hard deadline, so a peer trickling bytes cannot hold the worker forever.
  const auto give_up = std::chrono::steady_clock::now() + kMaxRequestWait;
  char buffer[4096];
  while (!m_stopping && request.raw.size() < kMaxRequestBytes &&
         request.raw.find("\r\n\r\n") == std::string::npos &&
         std::chrono::steady_clock::now() < give_up) {
    bool woken = false;
    // Before the first byte, wait in slices until the peer speaks; after it, only `idle`.
    const int timeout = request.raw.empty() ? kPollSliceMs : static_cast<int>(idle.count());
    if (!wait_fd(fd, POLLIN, m_wake_read, timeout, &woken)) {
      // Silence after the first byte ends the read with what has arrived; silence before it only
      // loops.
      if (woken || !request.raw.empty()) break;
      continue;
    }
    const long n = recv_some(fd, buffer, sizeof buffer);
    // Zero (peer closed) or an error ends the read; what came so far is still parsed.
    if (n <= 0) break;
    request.raw.append(buffer, static_cast<std::size_t>(n));
  }
  // Parsed even when incomplete, so half-sent requests are recorded too.
  parse_request(request);
  return request;
}

ScriptedServer::Handler ScriptedServer::handler_for(const Request& request) const {
  std::lock_guard lock(m_mutex);
  const auto rule = m_rules.find(request.path());
  // Rules match on the path without the query, and only when the request line was parsed.
  if (!request.method.empty() && rule != m_rules.end()) return rule->second;
  if (m_default) return m_default;
  // With no rule and no default, every request gets a small 404 page.
  return [](const Request&) { return Reply::status(404, "<html>not found</html>"); };
}

void ScriptedServer::record(Request request) {
  std::lock_guard lock(m_mutex);
  m_requests.push_back(std::move(request));
  m_changed.notify_all();
}

bool ScriptedServer::send_all(Socket fd, const char* data, std::size_t size) {
  // Retries short writes until every byte is sent. On would-block it waits for writability, and it
  // gives up on a hard error or a wake.
  std::size_t sent = 0;
  while (sent < size && !m_stopping) {
    const long n = send_some(fd, data + sent, size - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && !try_again()) return false;
    bool woken = false;
    // A poll timeout without a wake just retries the send.
    if (!wait_fd(fd, POLLOUT, m_wake_read, kPollSliceMs, &woken) && woken) return false;
  }
  return sent == size;
}

bool ScriptedServer::pause(Millis delay) {
  PollFd wake{native(m_wake_read), POLLIN, 0};
  // Poll returns 0 only when the whole delay passed with no wake; a woken or failed poll ends the
  // script.
  return poll_sockets(&wake, 1, static_cast<int>(delay.count())) == 0 && !m_stopping;
}

bool ScriptedServer::wait_until_peer_closes(Socket fd) {
  char buffer[4096];
  while (!m_stopping) {
    bool woken = false;
    if (!wait_fd(fd, POLLIN, m_wake_read, kPollSliceMs, &woken)) {
      if (woken) return false;
      continue;
    }
    const long n = recv_some(fd, buffer, sizeof buffer);
    // End of stream or a hard error both count as the peer closing; would-block keeps waiting.
    if (n == 0 || (n < 0 && !try_again())) return true;
  }
  return false;
}

void ScriptedServer::play(Socket fd, const Script& script) {
  using Kind = Script::Step::Kind;
  // Turns false as soon as a step fails or a stop is seen; the remaining steps are skipped, but
  // the graceful close below still runs.
  bool alive = true;
  for (const auto& step : script.steps()) {
    if (!alive) break;
    switch (step.kind) {
      case Kind::send:
        alive = send_all(fd, step.bytes.data(), step.bytes.size());
        break;
      case Kind::sleep:
        alive = pause(step.delay);
        break;
      case Kind::trickle:
        for (std::size_t i = 0; alive && i < step.bytes.size(); ++i) {
          // Each byte is followed by the gap, so n bytes take about n times the gap.
          alive = send_all(fd, &step.bytes[i], 1) && pause(step.delay);
        }
        break;
      case Kind::endless:
        // The empty-chunk guard keeps an empty chunk from looping forever. Example: chunk "ab"
        // with limit 5 sends 2, 2, then 1 byte.
        for (std::size_t sent = 0; alive && sent < step.limit && !step.bytes.empty();) {
          const std::size_t piece = std::min(step.bytes.size(), step.limit - sent);
          alive = send_all(fd, step.bytes.data(), piece);
          sent += piece;
        }
        break;
      case Kind::hang:
        // Counts the close only when the peer really closed, not when the server was stopped.
        if (wait_until_peer_closes(fd)) {
          std::lock_guard lock(m_mutex);
          ++m_peer_closed;
          m_changed.notify_all();
        }
        // Returns straight after closing, skipping the half-close below.
        close_socket(fd);
        return;
      case Kind::close:
        // Ends the script early but still closes gracefully below.
        alive = false;
        break;
      case Kind::reset: {
        // Linger on with a zero timeout makes close send a reset instead of a normal close.
        const linger hard{1, 0};
        ::setsockopt(native(fd), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard),
                     sizeof hard);
        close_socket(fd);
        return;
      }
    }
  }
  // A plain close with unread input would turn into a reset: half-close, then let the peer
  // finish reading and close its side.
  shutdown_sending(fd);
  // The peer gets up to kCloseGrace to read and close; its input is drained and dropped meanwhile.
  const auto grace_end = std::chrono::steady_clock::now() + kCloseGrace;
  char buffer[4096];
  while (!m_stopping && std::chrono::steady_clock::now() < grace_end) {
    bool woken = false;
    if (!wait_fd(fd, POLLIN, m_wake_read, kPollSliceMs, &woken)) {
      if (woken) break;
      continue;
    }
    // End of stream or an error ends the wait early.
    if (recv_some(fd, buffer, sizeof buffer) <= 0) break;
  }
  close_socket(fd);
}

// ---- BlackHoleListener

BlackHoleListener::BlackHoleListener() {
  // Backlog 0 keeps the accept queue as short as the system allows, so few fillers fill it.
  m_listen_fd = new_socket(SOCK_STREAM);
  if (m_listen_fd == kNoSocket) return;
  const std::uint16_t port = listen_on_loopback(m_listen_fd, 0);
  if (port == 0) return;
  const sockaddr_in addr = loopback(port);
  // Fill the accept queue (never accepted) until a connect no longer completes.
  constexpr int kMaxFillers = 16;
  // At most 16 fillers. Each connects without blocking; if one cannot become writable within 200
  // ms, the queue is full and it stays pending.
  for (int i = 0; i < kMaxFillers; ++i) {
    const Socket fd = new_socket(SOCK_STREAM);
    if (fd == kNoSocket) return;
    set_nonblocking(fd);
    m_fillers.push_back(fd);
    ::connect(native(fd), reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    PollFd p{native(fd), POLLOUT, 0};
    if (poll_sockets(&p, 1, 200) == 0) break;  // this one hangs: the queue is full
  }
  // The port is published even if all 16 connected, so the queue may not be full then.
  m_port = port;
}

BlackHoleListener::~BlackHoleListener() {
  // The fillers and the listener stay open for the object's whole life, so the queue stays full
  // until destruction.
  for (Socket fd : m_fillers) close_socket(fd);
  if (m_listen_fd != kNoSocket) close_socket(m_listen_fd);
}

std::string BlackHoleListener::base_url() const {
  return m_port == 0 ? std::string() : "http://127.0.0.1:" + std::to_string(m_port);
}

// ---- RawClient

RawClient::RawClient(std::uint16_t port) {
  // A blocking connect; m_connected records whether it succeeded.
  m_socket = new_socket(SOCK_STREAM);
  if (m_socket == kNoSocket) return;
  const sockaddr_in addr = loopback(port);
  m_connected =
      ::connect(native(m_socket), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
}

RawClient::~RawClient() {
  if (m_socket != kNoSocket) close_socket(m_socket);
}

bool RawClient::send(const std::string& bytes) {
  std::size_t sent = 0;
  // Stops on the first failed or zero-byte send. A client that never connected returns false
  // without sending.
  while (m_connected && sent < bytes.size()) {
    const long n = send_some(m_socket, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return m_connected;
}

}  // namespace orvane::test
