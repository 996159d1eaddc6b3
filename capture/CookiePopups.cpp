#include "capture/CookiePopups.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "base/Error.h"
#include "base/IgnoredFailure.h"
#include "base/JsonString.h"
#include "capture/ConsentBridgeScript.h"
#include "capture/ConsentPrehideScript.h"
#include "capture/KnownPopupShownScript.h"
#include "capture/MainLoopWait.h"
#include "capture/ProgramData.h"

namespace quoralt {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char HandlerName[] = "quoraltConsent";

// The watch runs beside the load, the preparation and the preload, and the capture
// waits for it only where it has something to do: a manager found and not yet
// answered, or a known pop-up in the document that the rules have not looked at yet.
// Until then the rules' pre-hiding keeps the known pop-ups out of the picture, so a
// page without a manager is not held up at all.
//
// A known pop-up in the document is found by the rules' next look, which comes
// within half a second of a change to the document.
constexpr auto FoundWithin = std::chrono::milliseconds(1500);
// A manager found shows its pop-up soon (some fade it in) or not at all (an answer
// stored before).
constexpr auto PopupShowsWithin = std::chrono::milliseconds(1500);
constexpr auto Tick = std::chrono::milliseconds(50);
// After an answer the manager closes its pop-up, often with a short animation:
// the answer is given a moment, then its animations up to this long to end.
constexpr auto AfterAnswer = std::chrono::milliseconds(300);
constexpr auto AnimationsBound = std::chrono::milliseconds(3000);

// Whether an animation or transition that ends is still running in the document
// (endless ones, a spinner say, never end and do not count).
constexpr char RunningAnimations[] =
    "document.getAnimations().some((a) => a.playState === 'running' && a.effect &&"
    " isFinite(a.effect.getComputedTiming().endTime))";

bool OneOf(const std::string& stage, std::initializer_list<const char*> stages) {
    return std::any_of(stages.begin(), stages.end(), [&](const char* known) { return stage == known; });
}

bool IsAnswering(const std::string& stage) {
    return OneOf(stage, {"openPopupDetected", "runningOptOut", "runningOptIn"});
}

// Whether a frame's rules are still looking for a manager (or have not begun).
bool IsLooking(const std::string& stage) {
    return OneOf(stage, {"", "loading", "initialized", "waitingForInitResponse", "started"});
}

std::string ReadDataFile(const std::string& name) {
    const std::string path = ProgramDataFile(name);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (path.empty() || !file || text.str().empty()) {
        throw Error("The cookie pop-up rules are missing (" + name + "); install Quoralt again",
                    ErrorKind::FileAccess);
    }
    return text.str();
}

// The known pop-ups of every site (see ConsentPrehide.js), one selector a line, found
// once per process.
std::vector<std::string> KnownPopups(const std::string& rules, const std::string& engine) {
    static const std::vector<std::string> known = [&] {
        JSCContext* context = jsc_context_new();
        for (const auto& [name, text] : {std::pair{"rulesText", &rules}, std::pair{"engineText", &engine}}) {
            JSCValue* value = jsc_value_new_string(context, text->c_str());
            jsc_context_set_value(context, name, value);
            g_object_unref(value);
        }
        JSCValue* result = jsc_context_evaluate(context, ConsentPrehideScript, -1);
        std::vector<std::string> selectors;
        if (jsc_context_get_exception(context) == nullptr && result != nullptr &&
            jsc_value_is_string(result)) {
            char* chars = jsc_value_to_string(result);
            std::istringstream lines(chars != nullptr ? chars : "");
            for (std::string line; std::getline(lines, line);) {
                selectors.push_back(line);
            }
            g_free(chars);
        }
        if (result != nullptr) {
            g_object_unref(result);
        }
        g_object_unref(context);
        return selectors;
    }();
    return known;
}

// Hidden as the rules' own pre-hiding hides: one style rule each, so that a selector
// the engine does not take costs only its own rule.
std::string PrehideStyleSheet(const std::vector<std::string>& known) {
    std::string sheet;
    for (const std::string& selector : known) {
        sheet += selector +
                 " { opacity: 0 !important; z-index: -1 !important; pointer-events: none !important; }\n";
    }
    return sheet;
}

std::string ScriptArrayLiteral(const std::vector<std::string>& texts) {
    std::string literal = "[";
    for (const std::string& text : texts) {
        literal += (literal.size() > 1 ? "," : "") + JsonString(text);
    }
    return literal + "]";
}

JSCValue* Property(JSCValue* object, const char* name) {
    return jsc_value_is_object(object) ? jsc_value_object_get_property(object, name) : nullptr;
}

std::string TextProperty(JSCValue* object, const char* name) {
    JSCValue* value = Property(object, name);
    std::string text;
    if (value != nullptr && jsc_value_is_string(value)) {
        char* chars = jsc_value_to_string(value);
        text = chars != nullptr ? chars : "";
        g_free(chars);
    }
    if (value != nullptr) {
        g_object_unref(value);
    }
    return text;
}

bool TruthProperty(JSCValue* object, const char* name) {
    JSCValue* value = Property(object, name);
    const bool truth = value != nullptr && jsc_value_to_boolean(value);
    if (value != nullptr) {
        g_object_unref(value);
    }
    return truth;
}

void AddOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(name);
    }
}

}  // namespace

struct CookiePopupAnswers::State {
    WebKitWebView* View = nullptr;
    WebKitUserContentManager* Manager = nullptr;
    std::vector<WebKitUserScript*> Scripts;
    WebKitUserStyleSheet* Prehide = nullptr;
    gulong MessageHandler = 0;
    gulong LoadHandler = 0;

    // What a frame of the current document told last.
    struct Frame {
        std::string Stage;
        Clock::time_point Since;  // when it entered the stage
    };
    // By the frame's own identifier.
    std::map<std::string, Frame> Frames;
    std::optional<Clock::time_point> LastAnswer;
    CookiePopupOutcome Outcome;

    void Forget() {
        Frames.clear();
        LastAnswer.reset();
        Outcome = {};
    }

    void Take(const std::string& type, JSCValue* message) {
        const Clock::time_point now = Clock::now();
        if (type == "report") {
            Frame& frame = Frames[TextProperty(message, "instanceId")];
            JSCValue* state = Property(message, "state");
            const std::string stage = TextProperty(state, "lifecycle");
            if (stage != frame.Stage) {
                frame.Stage = stage;
                frame.Since = now;
            }
            if (state != nullptr) {
                g_object_unref(state);
            }
        } else if (type == "optOutResult" || type == "autoconsentDone") {
            const std::string manager = TextProperty(message, "cmp");
            const bool answered = type == "autoconsentDone" || TruthProperty(message, "result");
            AddOnce(answered ? Outcome.Answered : Outcome.Failed, manager);
            LastAnswer = now;
        }
    }

    // Whether the capture may go on: no frame is answering a pop-up or has found a
    // manager whose pop-up may still show, a pop-up just answered has had time to
    // close, and a known pop-up seen in the document (popupSeen) has been found by
    // the rules or has had its time. Frames still looking hold nothing up.
    bool Settled(Clock::time_point waitStart, bool popupSeen) const {
        const Clock::time_point now = Clock::now();
        if (LastAnswer && now - *LastAnswer < AfterAnswer) {
            return false;
        }
        bool found = false;
        for (const auto& [id, frame] : Frames) {
            if (IsAnswering(frame.Stage)) {
                return false;
            }
            if (frame.Stage == "cmpDetected" && now - frame.Since < PopupShowsWithin) {
                return false;
            }
            found = found || !IsLooking(frame.Stage);
        }
        return !popupSeen || found || now - waitStart >= FoundWithin;
    }

    static gboolean OnMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                              gpointer data) {
        auto* state = static_cast<State*>(data);
        JSCContext* context = jsc_value_get_context(message);
        // Nothing may unwind into WebKit; a message we cannot read is dropped.
        try {
            state->Take(TextProperty(message, "type"), message);
        } catch (...) {
            LogIgnoredFailure("a cookie pop-up report could not be read");
        }
        JSCValue* answer = jsc_value_new_null(context);
        webkit_script_message_reply_return_value(reply, answer);
        g_object_unref(answer);
        return TRUE;
    }

    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent step, gpointer data) {
        if (step == WEBKIT_LOAD_COMMITTED) {
            static_cast<State*>(data)->Forget();
        }
    }
};

CookiePopupAnswers::CookiePopupAnswers(WebBrowser& browser)
    : browser_(browser), state_(std::make_shared<State>()) {
    const std::string rules = ReadDataFile("autoconsent/rules.json");
    const std::string engine = ReadDataFile("autoconsent/autoconsent.playwright.js");
    state_->View = browser.View();
    state_->Manager = webkit_web_view_get_user_content_manager(state_->View);
    const std::vector<std::string> known = KnownPopups(rules, engine);
    // Runs before the rules in every frame, in our world, as their host (see ConsentBridge.js).
    const std::string bridge =
        std::string(ConsentBridgeScript) + "(" + ScriptArrayLiteral(known) + ", " + JsonString(rules) + ");";
    for (const std::string& source : {bridge, engine}) {
        WebKitUserScript* script = webkit_user_script_new_for_world(
            source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, OurScriptWorld, nullptr, nullptr);
        webkit_user_content_manager_add_script(state_->Manager, script);
        state_->Scripts.push_back(script);
    }
    const std::string prehide = PrehideStyleSheet(known);
    if (!prehide.empty()) {
        state_->Prehide = webkit_user_style_sheet_new(prehide.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
        webkit_user_content_manager_add_style_sheet(state_->Manager, state_->Prehide);
    }
    webkit_user_content_manager_register_script_message_handler_with_reply(state_->Manager, HandlerName,
                                                                           OurScriptWorld);
    const std::string signal = std::string("script-message-with-reply-received::") + HandlerName;
    state_->MessageHandler =
        g_signal_connect(state_->Manager, signal.c_str(), G_CALLBACK(&State::OnMessage), state_.get());
    state_->LoadHandler =
        g_signal_connect(state_->View, "load-changed", G_CALLBACK(&State::OnLoadChanged), state_.get());
}

CookiePopupAnswers::~CookiePopupAnswers() {
    g_signal_handler_disconnect(state_->View, state_->LoadHandler);
    g_signal_handler_disconnect(state_->Manager, state_->MessageHandler);
    webkit_user_content_manager_unregister_script_message_handler_in_world(state_->Manager, HandlerName,
                                                                           OurScriptWorld);
    for (WebKitUserScript* script : state_->Scripts) {
        webkit_user_content_manager_remove_script(state_->Manager, script);
        webkit_user_script_unref(script);
    }
    if (state_->Prehide != nullptr) {
        webkit_user_content_manager_remove_style_sheet(state_->Manager, state_->Prehide);
        webkit_user_style_sheet_unref(state_->Prehide);
    }
}

void CookiePopupAnswers::WaitForClosingAnimations(std::chrono::milliseconds bound) {
    const Clock::time_point end = Clock::now() + std::min(bound, AnimationsBound);
    while (Clock::now() < end && !browser_.DeadlinePassed()) {
        std::string running;
        try {
            running = browser_.EvaluateInOurWorld(RunningAnimations, AnimationsBound);
        } catch (const Error&) {
            return;  // the page is captured as it stands
        }
        if (running != "true") {
            return;
        }
        RunMainLoopUntil([] { return false; }, browser_.Bound().Cap(Tick * 2));
    }
}

bool CookiePopupAnswers::KnownPopupInDocument() {
    try {
        return browser_.EvaluateInOurWorld(KnownPopupShownScript, Tick * 4) == "true";
    } catch (const Error&) {
        return false;  // a page too busy to answer is captured as it stands
    }
}

CookiePopupOutcome CookiePopupAnswers::WaitForAnswers(std::chrono::milliseconds bound) {
    const Clock::time_point start = Clock::now();
    State& state = *state_;
    const bool popupSeen = KnownPopupInDocument();
    // Settling is a matter of time as well as of reports: the loop wakes to look.
    const guint tick = g_timeout_add(
        static_cast<guint>(Tick.count()), [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // A page whose process ended reports nothing more; its failure is told by the next call.
    const bool settled =
        RunMainLoopUntil([&] { return state.Settled(start, popupSeen) || browser_.PageProcessEnded(); },
                         browser_.Bound().Cap(bound));
    g_source_remove(tick);
    CookiePopupOutcome outcome = state.Outcome;
    outcome.Unfinished = !settled;
    if (!outcome.Answered.empty()) {
        WaitForClosingAnimations(bound -
                                 std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start));
    }
    return outcome;
}

}  // namespace quoralt
