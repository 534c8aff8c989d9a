#include "typing/portal.h"

#include "text/utf8text.h"
#include "typing/keymap.h"
#include "userstate/userfiles.h"
#include "userstate/userpaths.h"

#include <dbus/dbus.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace zib::typing {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr char kService[] = "org.freedesktop.portal.Desktop";
constexpr char kObject[] = "/org/freedesktop/portal/desktop";
constexpr char kRemoteDesktop[] = "org.freedesktop.portal.RemoteDesktop";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
constexpr char kSession[] = "org.freedesktop.portal.Session";
constexpr std::uint32_t kKeyboardDevice = 1;
constexpr std::uint32_t kPersistUntilRevoked = 2;
constexpr std::uint32_t kPressed = 1, kReleased = 0;
constexpr std::uint32_t kResponseCancelled = 1;
constexpr int kCallTimeoutMs = 5000;
constexpr std::size_t kMaxTokenBytes = 512;

struct MessageFree {
    void operator()(DBusMessage *message) const { dbus_message_unref(message); }
};
using Message = std::unique_ptr<DBusMessage, MessageFree>;

// A private connection to the session bus, closed with this object.
class Bus {
public:
    Bus() {
        // Never a bus of its own: libdbus would start one (dbus-launch) where none is named.
        const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        const char *runtime = std::getenv("XDG_RUNTIME_DIR");
        if ((!address || !*address) &&
            (!runtime || access((std::string(runtime) + "/bus").c_str(), F_OK) != 0)) {
            m_error = "no session bus is named";
            return;
        }
        DBusError error;
        dbus_error_init(&error);
        m_connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
        if (dbus_error_is_set(&error))
            m_error = error.message;
        dbus_error_free(&error);
        if (m_connection)
            dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
    }
    ~Bus() {
        if (m_connection) {
            dbus_connection_close(m_connection);
            dbus_connection_unref(m_connection);
        }
    }
    Bus(const Bus &) = delete;
    Bus &operator=(const Bus &) = delete;
    DBusConnection *get() const { return m_connection; }
    const std::string &error() const { return m_error; }

    // The reply to the call; nullptr with the bus's error name and message on failure.
    Message call(DBusMessage *call, std::string &errorName, std::string &errorText,
                 int timeoutMs = kCallTimeoutMs) {
        const Message owned(call);
        if (!call) {
            errorText = "out of memory";
            return nullptr;
        }
        DBusError error;
        dbus_error_init(&error);
        Message reply(
            dbus_connection_send_with_reply_and_block(m_connection, call, timeoutMs, &error));
        if (dbus_error_is_set(&error)) {
            errorName = error.name;
            errorText = error.message;
        }
        dbus_error_free(&error);
        return reply;
    }

private:
    DBusConnection *m_connection = nullptr;
    std::string m_error;
};

// One entry of an a{sv} of options: a text or a number.
struct Option {
    const char *key;
    std::optional<std::string> text;
    std::uint32_t number = 0;
};

void appendVariant(DBusMessageIter *into, const Option &option) {
    DBusMessageIter entry, variant;
    dbus_message_iter_open_container(into, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &option.key);
    if (option.text) {
        const char *text = option.text->c_str();
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text);
    } else {
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "u", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_UINT32, &option.number);
    }
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(into, &entry);
}

void appendOptions(DBusMessageIter *into, const std::vector<Option> &options) {
    DBusMessageIter array;
    dbus_message_iter_open_container(into, DBUS_TYPE_ARRAY, "{sv}", &array);
    for (const Option &option : options)
        appendVariant(&array, option);
    dbus_message_iter_close_container(into, &array);
}

void appendText(DBusMessageIter *into, int type, const std::string &text) {
    const char *value = text.c_str();
    dbus_message_iter_append_basic(into, type, &value);
}

// A portal request's answer: its code (0 granted, 1 cancelled by the user, 2 refused) and
// the results that matter here.
struct Response {
    std::uint32_t code = 2;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::uint32_t> numbers;
};

Response readResponse(DBusMessage *signal) {
    Response response;
    DBusMessageIter args, results, entry, variant;
    if (!dbus_message_iter_init(signal, &args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_UINT32)
        return response;
    dbus_message_iter_get_basic(&args, &response.code);
    if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY)
        return response;
    for (dbus_message_iter_recurse(&args, &results);
         dbus_message_iter_get_arg_type(&results) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&results)) {
        dbus_message_iter_recurse(&results, &entry);
        const char *key = nullptr;
        if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING)
            continue;
        dbus_message_iter_get_basic(&entry, &key);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &variant);
        const int type = dbus_message_iter_get_arg_type(&variant);
        if (type == DBUS_TYPE_STRING || type == DBUS_TYPE_OBJECT_PATH) {
            const char *text = nullptr;
            dbus_message_iter_get_basic(&variant, &text);
            response.texts[key] = text;
        } else if (type == DBUS_TYPE_UINT32) {
            std::uint32_t number = 0;
            dbus_message_iter_get_basic(&variant, &number);
            response.numbers[key] = number;
        }
    }
    return response;
}

std::optional<std::uint32_t> uintProperty(Bus &bus, const char *name, std::string &errorName,
                                          std::string &errorText) {
    DBusMessage *get = dbus_message_new_method_call(kService, kObject,
                                                    "org.freedesktop.DBus.Properties", "Get");
    if (get) {
        DBusMessageIter args;
        dbus_message_iter_init_append(get, &args);
        appendText(&args, DBUS_TYPE_STRING, kRemoteDesktop);
        appendText(&args, DBUS_TYPE_STRING, name);
    }
    const Message reply = bus.call(get, errorName, errorText);
    DBusMessageIter args, variant;
    if (!reply || !dbus_message_iter_init(reply.get(), &args) ||
        dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_VARIANT)
        return std::nullopt;
    dbus_message_iter_recurse(&args, &variant);
    if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_UINT32)
        return std::nullopt;
    std::uint32_t value = 0;
    dbus_message_iter_get_basic(&variant, &value);
    return value;
}

PortalOffer offerOn(Bus &bus) {
    PortalOffer offer;
    if (!bus.get()) {
        offer.detail = bus.error();
        return offer;
    }
    std::string errorName, errorText;
    const auto devices = uintProperty(bus, "AvailableDeviceTypes", errorName, errorText);
    if (!devices) {
        const bool noService = errorName == DBUS_ERROR_SERVICE_UNKNOWN ||
                               errorName == DBUS_ERROR_NAME_HAS_NO_OWNER ||
                               errorName == DBUS_ERROR_UNKNOWN_OBJECT || errorName.empty();
        offer.state = noService ? PortalOffer::NoPortal : PortalOffer::NoRemoteDesktop;
        offer.detail = errorText;
        return offer;
    }
    offer.state = (*devices & kKeyboardDevice) ? PortalOffer::Keyboard : PortalOffer::NoKeyboard;
    offer.version = uintProperty(bus, "version", errorName, errorText).value_or(1);
    return offer;
}

std::string offerProblem(const PortalOffer &offer) {
    switch (offer.state) {
    case PortalOffer::NoBus:
        return "no session bus to reach the desktop portal";
    case PortalOffer::NoPortal:
        return "no desktop portal (org.freedesktop.portal.Desktop) on the session bus";
    case PortalOffer::NoRemoteDesktop:
        return "the desktop portal offers no remote desktop (org.freedesktop.portal.RemoteDesktop)";
    case PortalOffer::NoKeyboard:
        return "the desktop portal's remote desktop offers no keyboard";
    case PortalOffer::Keyboard:
        break;
    }
    return {};
}

// The requests of one remote-desktop session, each answered by a Response signal.
class PortalRequests {
public:
    PortalRequests(Bus &bus, std::chrono::milliseconds answerTimeout)
        : m_bus(bus), m_answerTimeout(answerTimeout) {
        DBusError error;
        dbus_error_init(&error);
        // Before any request, so that no answer comes unheard.
        dbus_bus_add_match(bus.get(),
                           "type='signal',interface='org.freedesktop.portal.Request',"
                           "member='Response'",
                           &error);
        if (dbus_error_is_set(&error))
            m_problem = std::string("the session bus refused to pass the portal's answers on: ") +
                        error.message;
        dbus_error_free(&error);
    }
    const std::string &problem() const { return m_problem; }

    // Calls the method with the session handle (unless empty), a parent window (when asked)
    // and the options, then waits for its answer. nullopt, with problem() saying why, when
    // the call fails or no answer comes in time.
    std::optional<Response> request(const char *method, const std::string &session,
                                    bool parentWindow, std::vector<Option> options) {
        const std::string token =
            "zib" + std::to_string(getpid()) + "_" + std::to_string(++m_requests);
        options.insert(options.begin(), Option{"handle_token", token});
        const Message reply = send(method, session, [&](DBusMessageIter *args) {
            if (parentWindow)
                appendText(args, DBUS_TYPE_STRING, std::string());
            appendOptions(args, options);
        });
        const char *handle = nullptr;
        if (!reply)
            return std::nullopt;
        if (!dbus_message_get_args(reply.get(), nullptr, DBUS_TYPE_OBJECT_PATH, &handle,
                                   DBUS_TYPE_INVALID)) {
            m_problem = std::string("the desktop portal answered ") + method + " with no request";
            return std::nullopt;
        }
        return answerTo(handle, method);
    }

    // A call answered at once, with no request object.
    bool call(const char *method, const std::string &session,
              const std::function<void(DBusMessageIter *)> &appendArguments,
              const char *interface = kRemoteDesktop, const char *path = kObject) {
        return send(method, session, appendArguments, interface, path) != nullptr;
    }

private:
    // The reply; nullptr, with problem() saying why, when the call fails.
    Message send(const char *method, const std::string &session,
                 const std::function<void(DBusMessageIter *)> &appendArguments,
                 const char *interface = kRemoteDesktop, const char *path = kObject) {
        DBusMessage *call = dbus_message_new_method_call(kService, path, interface, method);
        if (call) {
            DBusMessageIter args;
            dbus_message_iter_init_append(call, &args);
            if (!session.empty())
                appendText(&args, DBUS_TYPE_OBJECT_PATH, session);
            appendArguments(&args);
        }
        std::string errorName, errorText;
        Message reply = m_bus.call(call, errorName, errorText);
        if (!reply)
            m_problem = std::string("the desktop portal failed ") + method +
                        (errorText.empty() ? std::string() : ": " + errorText);
        return reply;
    }

    std::optional<Response> answerTo(const std::string &handle, const char *method) {
        const auto deadline = Clock::now() + m_answerTimeout;
        for (;;) {
            while (DBusMessage *popped = dbus_connection_pop_message(m_bus.get())) {
                const Message message(popped);
                const char *path = dbus_message_get_path(popped);
                if (dbus_message_is_signal(popped, kRequest, "Response") && path && path == handle)
                    return readResponse(popped);
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= 0ms)
                break;
            if (!dbus_connection_read_write(m_bus.get(), int(left.count()))) {
                m_problem = "the session bus went away";
                return std::nullopt;
            }
        }
        // Withdraws the request, and the dialog the user did not answer with it.
        call("Close", {}, [](DBusMessageIter *) {}, kRequest, handle.c_str());
        m_problem = std::string("the desktop portal did not answer ") + method + " in time";
        return std::nullopt;
    }

    Bus &m_bus;
    std::chrono::milliseconds m_answerTimeout;
    std::string m_problem;
    unsigned m_requests = 0;
};

std::string savedToken(const std::string &file) {
    if (file.empty())
        return {};
    const FileContents read = readUserFile(file, kMaxTokenBytes);
    if (read.status != FileContents::Read)
        return {};
    std::string token = read.bytes;
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
        token.pop_back();
    for (const char c : token)
        if (c <= ' ' || c > '~')
            return {}; // not a token the portal gave
    return token;
}

std::string refusal(std::uint32_t code, const char *what) {
    return code == kResponseCancelled
               ? std::string("typing was not allowed: the desktop's request to ") + what +
                     " was declined"
               : std::string("the desktop portal refused to ") + what;
}

} // namespace

PortalOffer portalOffer() {
    Bus bus;
    return offerOn(bus);
}

std::string portalTokenFile() {
    const auto paths = userPaths(processEnvironment());
    return paths ? paths->stateFolder + "/remote-desktop-token" : std::string();
}

Typing canTypeThroughPortal() {
    const PortalOffer offer = portalOffer();
    if (offer.state != PortalOffer::Keyboard)
        return {Typing::NotOffered, offerProblem(offer)};
    return {Typing::Typed, {}};
}

Typing typeThroughPortal(std::string_view utf8, const std::string &tokenFile,
                         std::chrono::milliseconds answerTimeout) {
    std::vector<std::uint32_t> keysyms;
    for (const char32_t character : decodeUtf8(utf8)) {
        keysyms.push_back(keysymFor(character));
        if (!keysyms.back())
            return {Typing::Failed, "the text holds a character no key types"};
    }
    Bus bus;
    const PortalOffer offer = offerOn(bus);
    if (offer.state != PortalOffer::Keyboard)
        return {Typing::NotOffered, offerProblem(offer)};
    PortalRequests requests(bus, answerTimeout);
    if (!requests.problem().empty())
        return {Typing::Failed, requests.problem()};

    const std::string sessionToken = "zib" + std::to_string(getpid());
    auto created =
        requests.request("CreateSession", {}, false, {{"session_handle_token", sessionToken}});
    if (!created)
        return {Typing::Failed, requests.problem()};
    const std::string session = created->texts["session_handle"];
    if (created->code != 0 || session.empty())
        return {Typing::Failed, refusal(created->code, "open a remote-desktop session")};

    const bool keeps = offer.version >= 2 && !tokenFile.empty();
    const std::string token = keeps ? savedToken(tokenFile) : std::string();
    std::vector<Option> selection{{"types", std::nullopt, kKeyboardDevice}};
    if (keeps)
        selection.push_back({"persist_mode", std::nullopt, kPersistUntilRevoked});
    if (!token.empty())
        selection.push_back({"restore_token", token});
    const auto closeSession = [&] {
        requests.call("Close", {}, [](DBusMessageIter *) {}, kSession, session.c_str());
    };
    Typing typed{Typing::Typed, {}};
    auto selected = requests.request("SelectDevices", session, false, selection);
    auto started = selected && selected->code == 0
                             ? requests.request("Start", session, true, {})
                             : std::nullopt;
    if (!selected || (selected->code == 0 && !started)) {
        typed = {Typing::Failed, requests.problem()};
    } else if (selected->code != 0 || started->code != 0) {
        typed = {Typing::Failed, refusal(selected->code != 0 ? selected->code : started->code,
                                         "use the keyboard")};
    } else if (!(started->numbers["devices"] & kKeyboardDevice)) {
        typed = {Typing::Failed, "the desktop portal gave no keyboard"};
    }
    // A token serves once: the one the portal gave now replaces it, or none is kept.
    if (keeps && started && started->code == 0) {
        const std::string next = started->texts["restore_token"];
        std::string error;
        if (!next.empty() ? !replaceUserFile(tokenFile, next + "\n", error)
                          : (std::remove(tokenFile.c_str()) != 0 && !token.empty()))
            typed.note = "the permission to type is not kept for the next run" +
                         (error.empty() ? std::string() : ": " + error);
    }
    if (typed.outcome != Typing::Typed) {
        closeSession();
        return typed;
    }
    for (const std::uint32_t keysym : keysyms)
        for (const std::uint32_t state : {kPressed, kReleased}) {
            const bool sent = requests.call("NotifyKeyboardKeysym", session,
                                            [&](DBusMessageIter *args) {
                                                appendOptions(args, {});
                                                const std::int32_t code = std::int32_t(keysym);
                                                dbus_message_iter_append_basic(
                                                    args, DBUS_TYPE_INT32, &code);
                                                dbus_message_iter_append_basic(
                                                    args, DBUS_TYPE_UINT32, &state);
                                            });
            if (!sent) {
                closeSession();
                return {Typing::Failed, requests.problem()};
            }
        }
    closeSession();
    return typed;
}

} // namespace zib::typing
