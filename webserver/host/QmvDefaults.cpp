#include "QmvDefaults.h"

namespace qmv_defaults {

// Order matters: the tests run top to bottom and the first blocked key returns.
const std::string_view kKeyFilterScript =
    "function(event){"
    "var k=event.which?event.which:event.keyCode;"
    "function block(){event.preventDefault();event.cancelBubble=true;event.returnValue=false;return false;}"
    "if(k>=96&&k<=105&&event.ctrlKey)return block();"
    "if(k>=37&&k<=40&&event.ctrlKey)return block();"
    "if(k>=33&&k<=34)return block();"
    "if(k>=35&&k<=36&&event.ctrlKey)return block();"
    "if((k==107||k==109)&&event.ctrlKey)return block();"
    "if(k>=112&&k<=116)return block();"
    "if(k==9&&!event.shiftKey)return block();"
    "}";

}  // namespace qmv_defaults
