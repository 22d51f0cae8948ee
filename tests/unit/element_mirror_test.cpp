// The element tree's mirror: a renderer that applies the change records
// must end up with the tree itself, whatever happened in between, and a
// frame in which nothing changed must cost it nothing.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "platform/device.h"
#include "platform/element_mirror.h"

using namespace parvanta;

namespace {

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
    struct Node {
        std::string name{}, kind{}, text{}, image{}, position{}, label{}, role{};
        bool shown = true, interactable = true;
        std::vector<std::string> children{};
    };
    std::map<std::string, Node> nodes;
    std::vector<std::string> stage;
    std::vector<std::string> media;

    void apply(const std::string& changes) {
        for (const auto& f : records(changes)) {
            const std::string& kind = f.at(0);
            if (kind == "N") nodes[f.at(1)] = Node{.name = f.at(3), .kind = f.at(2)};
            else if (kind == "K") (f.at(1) == "0" ? stage : nodes.at(f.at(1)).children).assign(f.begin() + 2, f.end());
            else if (kind == "D") nodes.erase(f.at(1));
            else if (kind == "A") nodes.at(f.at(1)).shown = f.at(2) == "1";
            else if (kind == "T") nodes.at(f.at(1)).text = f.size() > 2 ? f[2] : "";
            else if (kind == "I") nodes.at(f.at(1)).image = f.size() > 2 ? f[2] : "";
            else if (kind == "E") nodes.at(f.at(1)).interactable = f.at(2) == "1";
            else if (kind == "P") nodes.at(f.at(1)).position = f.at(2) + "," + f.at(3);
            else if (kind == "L") nodes.at(f.at(1)).label = f.size() > 2 ? f[2] : "";
            else if (kind == "W") nodes.at(f.at(1)).role = f.size() > 2 ? f[2] : "";
            else if (kind == "M") media.push_back(f.at(1) + ":" + f.at(2));
        }
    }

    // The subtree under `id`, written the same way as describe(Element).
    std::string describe(const std::string& id) const {
        const Node& n = nodes.at(id);
        std::string out = n.name + "/" + n.kind + "[" + n.text + "|" + n.image + "|" + n.position + "|" + n.label +
                          "|" + n.role + "|" + (n.shown ? "on" : "off") + (n.interactable ? "" : "|locked") + "](";
        for (const auto& child : n.children) out += describe(child) + " ";
        return out + ")";
    }
};

std::string position(const Element& e) {
    auto text = [](float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    };
    return e.position.x == 0 && e.position.y == 0 ? "" : text(e.position.x) + "," + text(e.position.y);
}

const char* kindOf(ElementKind kind) {
    switch (kind) {
        case ElementKind::Button: return "button";
        case ElementKind::Text: return "text";
        case ElementKind::Panel: return "panel";
        case ElementKind::Image: return "image";
        default: return "node";
    }
}

const char* roleOf(ElementRole role) {
    switch (role) {
        case ElementRole::Dialog: return "dialog";
        case ElementRole::Status: return "status";
        default: return "";
    }
}

std::string describe(const Element& e) {
    std::string out = e.name() + "/" + kindOf(e.kind()) + "[" + e.text + "|" + e.image + "|" + position(e) + "|" +
                      e.label + "|" + roleOf(e.role) + "|" + (e.activeSelf() ? "on" : "off") + (e.interactable ? "" : "|locked") + "](";
    for (const auto& child : e.children()) out += describe(*child) + " ";
    return out + ")";
}

class ElementMirrorTest : public ::testing::Test {
protected:
    ElementMirrorTest() : scope(device) {}
    Engine& engine() { return device.engine(); }

    // One frame, then the records of it applied to the replica.
    std::string frame() {
        engine().tick(1.0 / 60);
        std::string changes;
        mirror.collect(engine(), changes);
        replica.apply(changes);
        return changes;
    }
    void expectSameTree() {
        ASSERT_EQ(replica.stage.size(), 2u);
        EXPECT_EQ(replica.describe(replica.stage[0]), describe(engine().sceneRoot()));
        EXPECT_EQ(replica.describe(replica.stage[1]), describe(engine().persistentRoot()));
    }

    Device device;
    Device::Scope scope;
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

    window.setActive(false);
    ok.label.clear();
    window.role = ElementRole::None;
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
    EXPECT_EQ(replica.nodes.size(), mirror.size());
}

TEST_F(ElementMirrorTest, AQuietFrameSendsNothingAndAChangeSendsOneRecord) {
    Element& label = engine().create("Label", ElementKind::Text);
    label.text = "a";
    for (int i = 0; i < 20; ++i) engine().create("Square" + std::to_string(i), ElementKind::Image, &label);
    frame();
    EXPECT_EQ(frame(), "");
    label.text = "b";
    EXPECT_EQ(records(frame()).size(), 1u);
}

TEST_F(ElementMirrorTest, SeparatorsInTextsCannotSplitARecord) {
    Element& label = engine().create("Label", ElementKind::Text);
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
    const auto& animation = sent[sent.size() - 1];
    EXPECT_EQ(animation.at(1), "animation");
    EXPECT_EQ(animation.at(4), std::to_string(dice.id())) << "names repeat; the id says which element";
    EXPECT_EQ(replica.media, (std::vector<std::string>{"sound:dice-roll", "animation:RollDiceAnimation"}));
    EXPECT_TRUE(engine().media().events().empty());
    frame();
    EXPECT_EQ(replica.media.size(), 2u);
}

}  // namespace
