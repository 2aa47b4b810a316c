// platform/Connection/Connection.h
#pragma once
#include <Connection/FramePieces.h>
#include <Connection/FrameReader.h>
#include <Connection/Message.h>
#include <Connection/PeerCredentials.h>
#include <Connection/SocketLoop.h>
#include <Core/DispatchQueue.h>
#include <Core/Error.h>
#include <Core/Value.h>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ipc {

// One end of an inter-process connection: a Unix stream socket carrying framed values. Each side exports
// operations (`setExportedHandler`) and calls the other side's (`call`). Every handler runs in the order the
// messages arrived, one at a time, on the connection's own serial queue, or, for handlers declared quick, on
// the thread that read the message (see below).
//
//   auto c = Connection::create("com.tamber.checkwelld", PeerRequirement::privilegedService("checkwelld"));
//   c->setExportedHandler([](const std::string& op, const core::Array& args, Connection::Reply reply) { ... });
//   c->resume();                                   // connects; the peer is checked before anything is sent
//   c->call("sendMessage:data:expectsResponse:response:", {...}, [](auto reply, auto error) { ... });
//
// A peer that fails the requirement, a closed socket or a malformed frame invalidates the connection: the
// invalidation handler runs once, pending calls get their response with an error, later calls fail at once.
//
// Once resumed, a connection keeps itself alive until it is invalidated (the peer's calls reach it even when
// nobody else holds it). The socket is served by the process's SocketLoop, never by a thread of its own, and
// never blocks: what the peer does not read yet waits in the connection, up to kMaxQueuedBytes behind the
// message being written (beyond that the connection is closed: a peer that sends without reading cannot grow us
// without limit), and reading pauses while kMaxQueuedFrames received frames wait for their handlers.
//
// Quick handlers save the hop to the queue (a thread wake-up per message): the calls `setQuickOperations` names
// and the responses of `call(..., Handling::Quick)` run on the socket loop's thread, the one that read them, when
// no earlier message of this connection waits for or runs on the queue; otherwise they queue behind the others
// as usual, so the order of handling stays the order of arrival. A quick handler must not block nor wait for any
// peer (it would hold up every connection of the process): it answers at once, or hands the work on to a queue.
// A peer sending many at once gets kMaxQueuedFrames of them handled there per wake-up; the rest are queued.
//
// A message whose encoding is over one frame (FrameReader::kMaxFrameBytes, a long log's test result) goes as
// consecutive piece frames {"kind": "piece", "bytes": ..., "last": ...} (FramePieces), up to
// FramePieces::kMaxJoinedBytes; smaller messages are single frames as before. Pieces that do not join into a
// message invalidate the connection like any malformed frame; a message over the limit is not sent (the call
// fails with WriteFailed).
class Connection : public std::enable_shared_from_this<Connection> {
public:
    static constexpr const char* kErrorDomain = "ipc.connection";
    enum ErrorCode : int64_t {
        NotConnected = 1, PeerRefused = 2, Closed = 3, Malformed = 4, WriteFailed = 5,
        Overflow = 6,   // the peer left more than kMaxQueuedBytes unread
    };
    static constexpr size_t kMaxQueuedBytes = 4u << 20;
    static constexpr size_t kMaxQueuedFrames = 16;

    // Answers a call that wants a reply; at most once (a second answer is ignored).
    using Reply = std::function<void(core::Array arguments)>;
    // An exported operation; `reply` is empty when the caller does not wait for an answer.
    using ExportedHandler = std::function<void(const std::string& operation, const core::Array& arguments, Reply reply)>;
    // The answer to a call: the reply's arguments, or an error when none can come.
    using Response = std::function<void(std::optional<core::Array> reply, core::ErrorPtr error)>;
    // Which calls of the peer have quick handlers (by operation); asked on the reading thread, it must not
    // call this connection.
    using QuickOperations = std::function<bool(const std::string& operation)>;
    // Where a response runs: on the queue, or where the reply was read (see above; never for an error).
    enum class Handling { Queued, Quick };

    // A client connection to a named service; nothing happens before `resume`.
    static std::shared_ptr<Connection> create(std::string serviceName, PeerRequirement serverRequirement);
    // A connection over a socket accepted by a listener, whose peer was checked already.
    static std::shared_ptr<Connection> adopt(int fd, PeerCredentials peer);
    ~Connection();

    // The socket file of a service, under the watch root: "/var/run/<name>.socket".
    static std::optional<std::string> socketPathForService(const std::string& serviceName, core::ErrorPtr* error);

    void setExportedHandler(ExportedHandler handler);
    void setQuickOperations(QuickOperations quick);
    void setInvalidationHandler(std::function<void(core::ErrorPtr)> handler);
    // Before `resume`: the socket is read by the main thread itself while its run loop waits idle (see
    // SocketLoop), so that a quick handler that hands work to the main queue wakes no second thread.
    void serveOnIdleMainThread();
    void resume();
    void invalidate();

    // Calls the peer's operation. With a response, the peer is asked for a reply; it comes on the queue (or,
    // `Handling::Quick`, where it was read).
    void call(const std::string& operation, core::Array arguments, Response response = {},
              Handling responseHandling = Handling::Queued);

    bool isValid() const { return !m_invalid.load(); }
    std::optional<PeerCredentials> peer() const;
    const std::string& serviceName() const { return m_serviceName; }

    Connection(std::string serviceName, PeerRequirement requirement, int fd, std::optional<PeerCredentials> peer);

private:
    void open();
    void startServing();
    void socketReady(uint32_t ready);
    struct Pending {
        Response response;
        bool quick = false;
    };
    // A frame read off the socket: its message, or why it is none.
    struct Received {
        std::optional<Message> message;
        std::string malformed;
    };

    void readAvailable();
    // Takes the whole frames the reader holds; with `readLock` (on m_readMutex) held. On the reading thread
    // (`handleHere`: how many more it may handle there this wake-up) a quick one with nothing queued before it
    // is handled there, the lock let go meanwhile; the others, and all once the count is spent, are queued.
    void deliverFrames(std::unique_lock<std::mutex>& readLock, size_t* handleHere);
    bool isQuick(const Received& received) const;
    void frameHandled();
    void flush();
    void updateInterest();
    void handleFrame(const Received& received);
    void handleCall(const Message& message);
    void fail(int64_t code, const std::string& why);
    bool send(const Message& message);
    void finish(core::ErrorPtr error);

    std::string m_serviceName;
    PeerRequirement m_requirement;
    std::shared_ptr<core::DispatchQueue> m_queue;

    mutable std::mutex m_mutex;
    int m_fd = -1;
    std::optional<PeerCredentials> m_peer;
    bool m_resumed = false;
    bool m_onIdleMain = false;
    std::atomic<bool> m_invalid{false};
    std::atomic<bool> m_invalidatedHere{false};   // by `invalidate`: frames still queued are dropped
    ExportedHandler m_exported;
    std::shared_ptr<const QuickOperations> m_quickOperations;
    std::function<void(core::ErrorPtr)> m_invalidation;
    std::map<uint64_t, Pending> m_pending;
    uint64_t m_nextSerial = 1;

    std::shared_ptr<SocketLoop> m_loop;
    uint64_t m_token = 0;
    std::shared_ptr<Connection> m_keptOpen;   // a resumed connection lives until it is invalidated
    std::mutex m_readMutex;            // the frame reader and the count of frames waiting for handlers
    FrameReader m_reader;
    FramePieces m_pieces{"kind", "piece"};
    size_t m_queuedFrames = 0;         // frames queued and not yet handled (quick ones handled here wait for none)
    bool m_readingPaused = false;
    bool m_streamFailed = false;       // a bad frame or bad pieces: nothing more is read
    std::mutex m_writeMutex;           // what waits to be written
    std::vector<uint8_t> m_outgoing;
    size_t m_outgoingStart = 0;
    std::deque<size_t> m_messageEnds;  // where each waiting message ends in m_outgoing
    std::mutex m_interestMutex;
};

}
