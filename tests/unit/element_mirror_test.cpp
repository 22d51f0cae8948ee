// The element tree's mirror: a renderer that applies the change records
// must end up drawing the tree itself (every shown element as it is, a hidden
// one as hidden), whatever happened in between, and a frame in which nothing
// changed must cost it nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "platform/device.h"
#include "platform/element_mirror.h"

using namespace parvanta;

namespace {

// Splits on 0x1e into records and on 0x1f into fields. getline yields no empty field after a
// trailing separator, so a record whose last field is empty comes back one field short: T, 0x1f,
// 5, 0x1f gives two fields, not three. An empty change string gives no records.
std::vector<std::vector<std::string>> records(const std::string& changes) {
    std::vector<std::vector<std::string>> out;
    std::string record;
    std::istringstream all(changes);
    while (std::getline(all, record, '\x1e')) {
        std::vector<std::string> fields;
        std::string field;
        std::istringstream parts(record);
        while (std::getline(parts, field, '\x1f')) fields.push_back(field);
        out.push_back(fields);
    }
    return out;
}

// What a renderer keeps: one node per element, built from records only.
struct Replica {
    // The defaults stand for an element nothing has been said about: shown, interactable, the rest
    // empty. An N record resets a node to them, so a value differing from them has to arrive in a
    // record of its own.
    struct Node {
        std::string name{}, kind{}, text{}, image{}, position{}, label{}, role{};
        bool shown = true, interactable = true;
        std::vector<std::string> children{};
    };
    std::map<std::string, Node> nodes;
    // Ids of the top-level nodes, filled by a K record whose parent id is 0. The tests expect the
    // scene root first and the persistent root second.
    std::vector<std::string> stage;
    std::vector<std::string> media;

    // Applies the records strictly in order. The at() lookups throw for an id that no N record has
    // made, so a change sent before its element, or after its removal, fails the test instead of
    // passing unseen. D erases that one node and leaves child lists alone; a parent still naming
    // it throws later in describe.
    void apply(const std::string& changes) {
        for (const auto& f : records(changes)) {
            // Fields 0 and 1 are the record's kind and, except for M, the element's id. T, I, L
            // and W check the size before reading field 2, because records() drops an empty last
            // field; such a record clears the value.
            const std::string& kind = f.at(0);
            if (kind == "N") nodes[f.at(1)] = Node{.name = f.at(3), .kind = f.at(2)};
            else if (kind == "K") (f.at(1) == "0" ? stage : nodes.at(f.at(1)).children).assign(f.begin() + 2, f.end());
            else if (kind == "D") nodes.erase(f.at(1));
            else if (kind == "A") nodes.at(f.at(1)).shown = f.at(2) == "1";
            else if (kind == "T") nodes.at(f.at(1)).text = f.size() > 2 ? f[2] : "";
            else if (kind == "I") nodes.at(f.at(1)).image = f.size() > 2 ? f[2] : "";
            else if (kind == "E") nodes.at(f.at(1)).interactable = f.at(2) == "1";
            else if (kind == "P") nodes.at(f.at(1)).position = f.at(2) == "0" && f.at(3) == "0" ? "" : f.at(2) + "," + f.at(3);
            else if (kind == "L") nodes.at(f.at(1)).label = f.size() > 2 ? f[2] : "";
            else if (kind == "W") nodes.at(f.at(1)).role = f.size() > 2 ? f[2] : "";
            else if (kind == "M") media.push_back(f.at(1) + ":" + f.at(2));
        }
    }

    // What is drawn of the subtree under `id` (a hidden node, not what is
    // inside it), written the same way as describe(Element).
    std::string describe(const std::string& id) const {
        // Throws when a child list names a node that was never made or is already erased, which is
        // how a dangling child shows up.
        const Node& n = nodes.at(id);
        std::string out = n.name + "/" + n.kind + "[" + n.text + "|" + n.image + "|" + n.position + "|" + n.label +
                          "|" + n.role + "|" + (n.shown ? "on" : "off") + (n.interactable ? "" : "|locked") + "](";
        // Stops at a hidden node, so what the replica still holds beneath it may be out of date
        // without counting as a difference.
        if (n.shown)
            for (const auto& child : n.children) out += describe(child) + " ";
        return out + ")";
    }
};

// Has to give the same text as the P branch of Replica::apply: empty at the origin, otherwise x
// and y joined by a comma, so Vec2{540, 960} becomes "540,960".
std::string position(const Element& e) {
    auto text = [](float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    };
    return e.position.x == 0 && e.position.y == 0 ? "" : text(e.position.x) + "," + text(e.position.y);
}

// These words are compared with the kind field of the N record, so they must match the mirror's
// spelling. A plain Node takes the default branch.
const char* kindOf(ElementKind kind) {
    switch (kind) {
        case ElementKind::Button: return "button";
        case ElementKind::Text: return "text";
        case ElementKind::Panel: return "panel";
        case ElementKind::Image: return "image";
        default: return "node";
    }
}

// No role gives the empty string, the same as a fresh replica node, so an element that never had a
// role compares equal without any W record.
const char* roleOf(ElementRole role) {
    switch (role) {
        case ElementRole::Dialog: return "dialog";
        case ElementRole::Status: return "status";
        default: return "";
    }
}

// Must match Replica::describe character for character, or equal trees compare as different. It
// uses the element's own active flag, not that of its ancestors; a hidden ancestor already ends
// the walk above it.
std::string describe(const Element& e) {
    std::string out = e.name() + "/" + kindOf(e.kind()) + "[" + e.text + "|" + e.image + "|" + position(e) + "|" +
                      e.label + "|" + roleOf(e.role) + "|" + (e.activeSelf() ? "on" : "off") + (e.interactable ? "" : "|locked") + "](";
    if (e.activeSelf())
        for (const auto& child : e.children()) out += describe(*child) + " ";
    return out + ")";
}

class ElementMirrorTest : public ::testing::Test {
protected:
    ElementMirrorTest() : scope(device) {}
    Engine& engine() { return *engine_; }
    void editAtRandom();

    // One frame, then the records of it applied to the replica.
    std::string frame() {
        // The tick comes first, because scene loads and destruction are carried out by it;
        // collecting earlier would miss them by a frame.
        engine().tick(1.0 / 60);
        std::string changes;
        mirror.collect(engine(), changes);
        replica.apply(changes);
        return changes;
    }
    void expectSameTree() {
        // Guards the two index accesses below. An ASSERT leaves only this function, so a caller in
        // a loop has to check for the failure itself.
        ASSERT_EQ(replica.stage.size(), 2u);
        EXPECT_EQ(replica.describe(replica.stage[0]), describe(engine().sceneRoot()));
        EXPECT_EQ(replica.describe(replica.stage[1]), describe(engine().persistentRoot()));
    }

    // Declaration order matters: scope and engine_ are initialised from device, and scope is
    // destroyed before it.
    Device device;
    Device::Scope scope;
    // A pointer, so that the random test can aim the whole fixture at another device's engine for
    // a while.
    Engine* engine_ = &device.engine();
    ElementMirror mirror;
    Replica replica;
};

TEST_F(ElementMirrorTest, TheReplicaFollowsEveryKindOfChange) {
    Element& window = engine().create("Window", ElementKind::Panel);
    Element& ok = engine().create("Ok", ElementKind::Button, &window);
    ok.text = "OK";
    Element& cancel = engine().create("Cancel", ElementKind::Button, &window);
    Element& kept = engine().create("Kept", ElementKind::Panel);
    engine().dontDestroyOnLoad(kept);
    frame();
    expectSameTree();

    ok.text = "Fine";
    ok.label = "Accept the offer";
    window.role = ElementRole::Dialog;
    window.label = "Offer";
    cancel.interactable = false;
    window.position = Vec2{540, 960};
    ok.setAsLastSibling();
    engine().create("Late", ElementKind::Text, &window).text = "new";
    frame();
    expectSameTree();

    // With the window hidden, the next comparison sees only that it is off. The edits inside it
    // must merely not upset the replica.
    window.setActive(false);
    ok.label.clear();
    window.role = ElementRole::None;
    // Read beforehand, since the element no longer exists once the frame has run.
    const std::uint64_t cancelled = cancel.id();
    engine().destroy(cancel);
    frame();
    expectSameTree();
    EXPECT_EQ(mirror.element(cancelled), nullptr) << "a destroyed element cannot be tapped";

    // A scene change replaces the whole scene's subtree; the kept one stays.
    engine().registerScene("Next", [](Engine& e) { e.create("Fresh", ElementKind::Image).image = "board"; });
    engine().loadScene("Next");
    frame();
    expectSameTree();
    // describe walks down from the stage and cannot see orphans. Equal counts show that the
    // replaced scene left no nodes behind.
    EXPECT_EQ(replica.nodes.size(), mirror.size());
}

TEST_F(ElementMirrorTest, AQuietFrameSendsNothingAndAChangeSendsOneRecord) {
    Element& label = engine().create("Label", ElementKind::Text);
    label.text = "a";
    // The squares make resending the subtree visible: the single record expected below would
    // become many.
    for (int i = 0; i < 12; ++i) engine().create("Square" + std::to_string(i), ElementKind::Image, &label);
    frame();
    EXPECT_EQ(frame(), "");
    label.text = "b";
    EXPECT_EQ(records(frame()).size(), 1u);
}

TEST_F(ElementMirrorTest, SeparatorsInTextsCannotSplitARecord) {
    Element& label = engine().create("Label", ElementKind::Text);
    // Sent raw, the text would end its record at "one", and the rest would form a record of kind
    // "two", which no branch of apply takes. Each separator has to arrive as a space.
    label.text = "one\x1etwo\x1fthree";
    frame();
    EXPECT_EQ(replica.nodes.at(std::to_string(label.id())).text, "one two three");
}

TEST_F(ElementMirrorTest, MediaRequestsAreSentOnceAndNotKept) {
    Element& dice = engine().create("Dice");
    engine().playSound(Sound{"dice-roll"});
    engine().playAnimation(nullptr, dice, "RollDiceAnimation");
    const auto sent = records(frame());
    ASSERT_GE(sent.size(), 2u);
    // The animation was requested after the sound, so its record is the last one.
    const auto& animation = sent[sent.size() - 1];
    EXPECT_EQ(animation.at(1), "animation");
    EXPECT_EQ(animation.at(4), std::to_string(dice.id())) << "names repeat; the id says which element";
    EXPECT_EQ(replica.media, (std::vector<std::string>{"sound:dice-roll", "animation:RollDiceAnimation"}));
    EXPECT_TRUE(engine().media().events().empty());
    // A request kept past its frame would be sent again here and raise the count to three or more.
    frame();
    EXPECT_EQ(replica.media.size(), 2u);
}

// Whatever happens inside a hidden window, the frame that shows it again
// draws it as it is now: each case changes the hidden subtree one way.
TEST_F(ElementMirrorTest, AHiddenSubtreeIsDrawnAsItIsWhenShownAgain) {
    // The change runs while the window is hidden, and the name says which case failed.
    struct Case {
        const char* what;
        std::function<void(Engine&, Element& window)> change;
    };
    // The lambdas dereference child() unchecked, so the names they use must be those the loop
    // below builds: Ok and Body in the window, Line and Hint in Body.
    const Case cases[] = {
        {"a text", [](Engine&, Element& w) { w.child("Ok")->text = "Fine"; }},
        {"a label and role", [](Engine&, Element& w) { w.child("Ok")->label = "Accept"; w.role = ElementRole::None; }},
        {"a grandchild shown", [](Engine&, Element& w) { w.child("Body")->child("Hint")->setActive(true); }},
        {"a grandchild hidden", [](Engine&, Element& w) { w.child("Body")->child("Line")->setActive(false); }},
        {"a text under a hidden grandchild",
         [](Engine&, Element& w) {
             Element& hint = *w.child("Body")->child("Hint");
             hint.text = "now";
             hint.setActive(true);
         }},
        {"a new child with children",
         [](Engine& e, Element& w) {
             Element& fresh = e.create("Fresh", ElementKind::Panel, &w);
             e.create("Inner", ElementKind::Text, &fresh).text = "inside";
         }},
        {"a child destroyed", [](Engine& e, Element& w) { e.destroy(*w.child("Body")); }},
        {"a child made and destroyed", [](Engine& e, Element& w) { e.destroy(e.create("Brief", ElementKind::Text, &w)); }},
        {"a child moved last", [](Engine&, Element& w) { w.child("Ok")->setAsLastSibling(); }},
        {"a child locked and moved",
         [](Engine&, Element& w) {
             w.child("Ok")->interactable = false;
             w.child("Ok")->position = Vec2{10, 20};
         }},
        {"the window's own text", [](Engine&, Element& w) { w.text = "Title"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Element& window = engine().create("Window", ElementKind::Panel);
        window.role = ElementRole::Dialog;
        engine().create("Ok", ElementKind::Button, &window).text = "OK";
        Element& body = engine().create("Body", ElementKind::Panel, &window);
        engine().create("Line", ElementKind::Text, &body).text = "line";
        // Hidden before the first frame, unlike Line, so the cases cover both a grandchild that
        // has been drawn and one that has not.
        engine().create("Hint", ElementKind::Text, &body).setActive(false);
        // The window is sent while shown, then hidden, and only then changed. The frame between
        // change and showing matters: it gives the mirror a chance to drop a change it does not
        // send.
        frame();
        window.setActive(false);
        frame();
        c.change(engine(), window);
        frame();
        expectSameTree();
        window.setActive(true);
        frame();
        expectSameTree();
        EXPECT_EQ(frame(), "") << "and nothing is sent twice";
        // Clears the tree for the next case, which builds a window of the same name. The count
        // shows that nothing from inside it outlives it.
        engine().destroy(window);
        frame();
        EXPECT_EQ(replica.nodes.size(), mirror.size());
    }
}

// A window that has never been shown costs one element: its subtree is
// sent the frame it shows. What leaves it while hidden is told then (or
// with the window), and cannot be tapped meanwhile.
TEST_F(ElementMirrorTest, AHiddenWindowIsSentWithoutItsSubtree) {
    Element& window = engine().create("Window", ElementKind::Panel);
    window.setActive(false);
    for (int i = 0; i < 20; ++i) engine().create("Row" + std::to_string(i), ElementKind::Text, &window).text = "row";
    frame();
    EXPECT_EQ(replica.nodes.size(), 3u) << "both roots and the window";
    // Row0 was never sent, so its end needs no record either.
    engine().destroy(*window.child("Row0"));
    EXPECT_EQ(frame(), "");
    window.setActive(true);
    frame();
    // The three nodes from before plus the 19 rows left after Row0, 22 in all.
    EXPECT_EQ(replica.nodes.size(), 3u + 19u);
    expectSameTree();

    const std::uint64_t row = window.child("Row1")->id();
    EXPECT_NE(mirror.element(row), nullptr);
    window.setActive(false);
    frame();
    EXPECT_EQ(mirror.element(row), nullptr) << "hidden: not to be tapped";
    // Unlike Row0, this row has been sent. The replica keeps its node until the window shows
    // again, and only then is it told to drop it.
    engine().destroy(*window.child("Row1"));
    frame();
    EXPECT_TRUE(replica.nodes.count(std::to_string(row))) << "not drawn: it can wait";
    window.setActive(true);
    frame();
    EXPECT_FALSE(replica.nodes.count(std::to_string(row)));
    expectSameTree();
    EXPECT_EQ(replica.nodes.size(), mirror.size());

    window.setActive(false);
    frame();
    // Row2's removal is still untold when the window goes too, so one frame has to clear both,
    // leaving just the two roots.
    engine().destroy(*window.child("Row2"));
    engine().destroy(window);
    frame();
    EXPECT_EQ(replica.nodes.size(), 2u) << "the window and all that was sent of it are gone";
    EXPECT_EQ(mirror.size(), 2u);
}

// A screen of many new elements comes over a few frames, a share each, in
// tree order; every child list sent names only children already made, and
// the screen ends up whole.
TEST_F(ElementMirrorTest, ManyNewElementsAreMadeOverAFewFrames) {
    mirror = ElementMirror(10);
    Element& window = engine().create("Window", ElementKind::Panel);
    for (int i = 0; i < 30; ++i) {
        Element& row = engine().create("Row" + std::to_string(i), ElementKind::Panel, &window);
        engine().create("Name", ElementKind::Text, &row).text = "n" + std::to_string(i);
    }
    int frames = 0;
    // Runs until a frame sends nothing, which is also how a renderer would see that the screen is
    // complete.
    for (std::string changes = frame(); !changes.empty(); changes = frame()) {
        ++frames;
        int made = 0;
        for (const auto& f : records(changes)) {
            if (f.at(0) == "N") ++made;
            if (f.at(0) != "K") continue;
            // Checked after the whole frame has been applied, so a child made anywhere in the same
            // frame counts as made. Ids start at field 2, after the kind and the parent's id.
            for (std::size_t i = 2; i < f.size(); ++i) EXPECT_TRUE(replica.nodes.count(f[i])) << "placed before made";
        }
        EXPECT_LE(made, 10);
        ASSERT_LT(frames, 20) << "never finished";
    }
    // Two roots, the window, 30 rows and 30 names make 63: six frames of ten and one of three.
    EXPECT_EQ(frames, 7) << "63 new elements, ten a frame";
    expectSameTree();
}

// Random changes of every kind, frame after frame, on a tree with hidden
// windows inside hidden windows: after each frame the renderer draws the
// tree (once the frames that make a large screen have passed). A missed
// change is a wrong screen, so this walks many of them, with one frame's
// share of new elements as the game has it and with a tiny one.
void ElementMirrorTest::editAtRandom() {
    // A fixed seed lets a failing step be run again with the same build.
    std::mt19937 random(1234);
    // Raw pointers, good only until the next frame removes what was destroyed, hence the rebuild
    // from the tree after each step.
    std::vector<Element*> live;
    // Needs a non-empty list, or the modulo divides by zero; both callers test for that first.
    auto pick = [&]() -> Element& { return *live[random() % live.size()]; };
    auto grow = [&](Element* parent) {
        static const ElementKind kinds[] = {ElementKind::Panel, ElementKind::Text, ElementKind::Button};
        Element& e = engine().create("E" + std::to_string(random() % 50), kinds[random() % 3], parent);
        live.push_back(&e);
    };
    for (int i = 0; i < 40; ++i) grow(live.empty() || random() % 4 == 0 ? nullptr : &pick());
    for (int step = 0; step < 400; ++step) {
        // One to four edits fall into one frame. An element destroyed by an earlier edit stays in
        // the list until that frame, so later edits of the same step may still hit it.
        for (int edits = 1 + random() % 4; edits > 0 && !live.empty(); --edits) {
            Element& e = pick();
            switch (random() % 9) {
                case 0: e.text = "t" + std::to_string(random() % 5); break;
                case 1:
                case 2: e.setActive(!e.activeSelf()); break;
                case 3: e.label = random() % 2 ? "" : "l" + std::to_string(random() % 3); break;
                case 4: e.interactable = !e.interactable; break;
                case 5: e.position = Vec2{static_cast<float>(random() % 7), 0}; break;
                case 6: e.setAsLastSibling(); break;
                case 7: grow(random() % 5 == 0 ? nullptr : &e); break;
                case 8:
                    // Slows the shrinking but does not bound it: a destroyed element takes its
                    // subtree along, so the tree can still fall below ten.
                    if (live.size() > 10) engine().destroy(e);
                    break;
            }
        }
        // With a small share, new elements take several frames, so the trees are compared only
        // once a frame has nothing left to send.
        while (!frame().empty()) {}
        // The engine has removed what was destroyed, with its subtree.
        std::vector<Element*> kept;
        // A std::function rather than auto, because the lambda calls itself by name.
        std::function<void(Element&)> collectLive = [&](Element& e) {
            for (const auto& child : e.children()) {
                kept.push_back(child.get());
                collectLive(*child);
            }
        };
        // The scene root is enough, as nothing here is moved to the persistent one.
        collectLive(engine().sceneRoot());
        live.swap(kept);
        ASSERT_NO_FATAL_FAILURE(expectSameTree()) << "step " << step;
        // The line above stops on a fatal failure only. This also stops on a plain mismatch, so
        // one missed change is not reported again at each later step.
        if (HasFailure()) break;
    }
    for (Element* e : live) e->setActive(true);
    frame();
    expectSameTree();
    // The two extra are the roots.
    EXPECT_EQ(mirror.size(), live.size() + 2) << "everything shown: nothing gone is kept";
    EXPECT_EQ(replica.nodes.size(), mirror.size());
}

TEST_F(ElementMirrorTest, TheReplicaNeverMissesAChangeUnderRandomEdits) {
    for (std::size_t share : {ElementMirror::kNewElementsPerFrame, std::size_t{3}}) {
        SCOPED_TRACE("new elements per frame: " + std::to_string(share));
        Device fresh;
        Device::Scope scope(fresh);
        // Engine, mirror and replica are switched together: a mirror that remembers another
        // engine's tree would send records that make no sense to an empty replica.
        engine_ = &fresh.engine();
        mirror = ElementMirror(share);
        replica = Replica{};
        editAtRandom();
        // Must come before fresh is destroyed at the end of the pass, or engine_ would dangle.
        engine_ = &device.engine();
    }
}

}  // namespace
