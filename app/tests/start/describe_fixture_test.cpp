// What the description goldens compare: every value of what shows, and of a
// hidden node (and all under it) only what its layout does not decide.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "start/describe_fixture.hpp"

namespace dori_launcher::testing {
namespace {

using Json = nlohmann::ordered_json;

// Each case parses a description and the form expected of it, runs the first through
// without_hidden_layout and compares the two. A record with "v" false loses x, y, w and h. A
// record under it loses them too, along with tx, ty, tw, th and shown, even if its own "v" is
// true: "0/1/0" keeps just its text once "0/1" is hidden. "0/10" merely begins with the same
// characters as "0/1", so it is no child of it and keeps its box.
TEST(DescriptionGoldens, HiddenNodesAreComparedWithoutTheirLayout) {
  struct Case {
    const char* name;
    const char* description;
    // The whole expected result, so a value dropped by mistake fails a case as much as one left
    // in.
    const char* compared;
  };
  const Case cases[] = {
      {"what shows keeps every value",
       R"([{"p":"0","t":"Pane","c":[],"x":0,"y":0,"w":9,"h":9,"v":true},)"
       R"({"p":"0/0","t":"Label","c":["a"],"x":1,"y":2,"w":3,"h":4,"v":true,"text":"Play","tx":1,"ty":2,"tw":3,"th":4,"shown":"Pl..."}])",
       R"([{"p":"0","t":"Pane","c":[],"x":0,"y":0,"w":9,"h":9,"v":true},)"
       R"({"p":"0/0","t":"Label","c":["a"],"x":1,"y":2,"w":3,"h":4,"v":true,"text":"Play","tx":1,"ty":2,"tw":3,"th":4,"shown":"Pl..."}])"},
      {"a hidden node and its subtree lose their places, not their texts; a sibling sharing the path's digits keeps its",
       R"([{"p":"0","t":"Pane","c":[],"x":0,"y":0,"w":9,"h":9,"v":true},)"
       R"({"p":"0/1","t":"HBox","c":["row"],"id":"r","x":5,"y":5,"w":5,"h":5,"v":false},)"
       R"({"p":"0/1/0","t":"Label","c":[],"x":6,"y":6,"w":1,"h":1,"v":true,"text":"Party","tx":6,"ty":6,"tw":1,"th":1,"shown":"Party"},)"
       R"({"p":"0/10","t":"Region","c":[],"x":7,"y":7,"w":2,"h":2,"v":true}])",
       R"([{"p":"0","t":"Pane","c":[],"x":0,"y":0,"w":9,"h":9,"v":true},)"
       R"({"p":"0/1","t":"HBox","c":["row"],"id":"r","v":false},)"
       R"({"p":"0/1/0","t":"Label","c":[],"v":true,"text":"Party"},)"
       R"({"p":"0/10","t":"Region","c":[],"x":7,"y":7,"w":2,"h":2,"v":true}])"},
      {"records held in an object's values, a layer's hidden node among them",
       R"({"state":"started","stack":[{"p":"p","t":"StackPane","c":[],"x":1,"y":1,"w":1,"h":1,"v":true},)"
       R"({"p":"o0","t":"Pane","c":[],"x":2,"y":2,"w":2,"h":2,"v":false}]})",
       R"({"state":"started","stack":[{"p":"p","t":"StackPane","c":[],"x":1,"y":1,"w":1,"h":1,"v":true},)"
       R"({"p":"o0","t":"Pane","c":[],"v":false}]})"},
  };
  for (const Case& c : cases) {
    // Json is ordered_json here, whose objects are equal only with their keys in the same order,
    // so the values that stay must also keep their sequence.
    EXPECT_EQ(without_hidden_layout(Json::parse(c.description)), Json::parse(c.compared)) << c.name;
  }
}

}  // namespace
}  // namespace dori_launcher::testing
