/*
 * Runs small Lua scripts through RunScriptingContext and checks what they do to the host, the
 * batch and its documents, and how they end. Run hands the script the first of TestBatch's three
 * documents and returns 1 for success or 0 for an error, whose text is then in last_error().
 * TestHost writes recorded callbacks to one list in call order, while TestDocument keeps fields
 * and properties in maps, so a test can compare both after the run. The instruction and memory
 * limits are set on the fixture's CScripter and can be replaced before a run.
 */
#include <core/client/varn_client.h>
#include <core/job/varn_user_button.h>
#include <core/script/CScripter.h>
#include <core/script/ScriptBatch.h>
#include <core/script/ScriptDocument.h>

#include <tests/support/TempFolder.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

// Keeps what scripts write in plain maps. Reading goes through Find and not operator[], so asking
// for an unknown name gives nullopt and adds no entry; an added entry would break a test that
// compares the whole map.
class TestDocument : public ScriptDocument {
 public:
  std::optional<std::string> GetFieldValue(const std::string& name) const override { return Find(fields, name); }
  void SetFieldValue(const std::string& name, const std::string& value) override { fields[name] = value; }
  std::optional<std::string> GetProperty(const std::string& name) const override { return Find(properties, name); }
  void SetProperty(const std::string& name, const std::string& value) override { properties[name] = value; }

  std::map<std::string, std::string> fields;
  std::map<std::string, std::string> properties;

 private:
  static std::optional<std::string> Find(const std::map<std::string, std::string>& values, const std::string& name) {
    auto found = values.find(name);
    return found == values.end() ? std::nullopt : std::optional(found->second);
  }
};

class TestBatch : public ScriptBatch {
 public:
  std::string GetName() const override { return "Lote 7"; }
  std::string GetJobName() const override { return "Facturas"; }
  int GetDocumentCount() const override { return static_cast<int>(documents.size()); }
  // Indexes count from 0 here and from 1 in scripts: batch:document(2) reaches documents[1], and
  // batch:document(4) is out of range with three documents, so the script gets nil. The pointer
  // goes into the vector, so documents must not be resized while a script uses one.
  ScriptDocument* GetDocument(int index) override {
    return index >= 0 && index < GetDocumentCount() ? &documents[index] : nullptr;
  }
  std::vector<varn_user_button>* GetUserButtons() override { return with_buttons ? &buttons : nullptr; }
  std::vector<TestDocument> documents = std::vector<TestDocument>(3);
  std::vector<varn_user_button> buttons = {{"fields.Estado = 'ok'", "Aprobar", "Aprueba", "F9", "", true, true},
                                           {"", "Rechazar", "", "", "btn-danger", false, false}};
  bool with_buttons = true;
};

// A host that records every callback, answers the message box with `answer` and keeps the
// selection dialog's rows, choosing row `chosen_row`.
class TestHost : public varn_client {
 public:
  std::string vnx_get_variable_value(const std::string& name, long, IVarn_outmod*, varn_item*) override {
    Record("variable " + name);
    return "B-001";
  }
  void AddStatusText(const std::string& text, int position, int total) override {
    Record("status " + text + " " + std::to_string(position) + "/" + std::to_string(total));
  }
  long MsgBox(const std::string& caption, const std::string& text, long type, long) override {
    Record("MsgBox " + caption + "|" + text + "|" + std::to_string(type));
    return answer;
  }
  void aut_field_enable(const std::string& name, int flag) override {
    Record("enable " + name + " " + std::to_string(flag));
    // The base class still has to see the request, because it keeps the pending_enable_fields list
    // that the callback test reads.
    varn_client::aut_field_enable(name, flag);
  }
  short dlg_seloption_prepare(const std::string& title, const std::string& text) override {
    Record("prepare " + title + "|" + text);
    rows.clear();
    return 1;
  }
  short dlg_seloption_add_column(const std::string& title, const std::string& format) override {
    Record("column " + title + "|" + format);
    return 1;
  }
  short dlg_seloption_add_row(const std::string& value) override {
    rows.push_back(value);
    return static_cast<short>(rows.size());
  }
  void dlg_seloption_setrowtext(short row, short column, const std::string& text) override {
    char key[32];
    // Row and column are padded to eight digits each, so row 2, column 1 becomes 0000000200000001.
    // Without padding, row 1, column 12 and row 11, column 2 would share the key 112.
    std::snprintf(key, sizeof key, "%08d%08d", row, column);
    cells[key] = text;
  }
  void dlg_seloption_setparam(const std::string& name, const std::string& value) override {
    Record("param " + name + "=" + value);
  }
  std::string dlg_seloption_show() override {
    Record("show");
    // chosen_row counts from 1. With the default of 2 and the rows P-1 and P-ñ the result is P-ñ;
    // 0 or a number past the last row gives an empty text.
    return chosen_row > 0 && chosen_row <= static_cast<int>(rows.size()) ? rows[chosen_row - 1] : "";
  }
  short show_progress(int minimum, int maximum, int flags) override {
    Record("progress " + std::to_string(minimum) + ".." + std::to_string(maximum) + " " + std::to_string(flags));
    return varn_client::show_progress(minimum, maximum, flags);
  }
  short hide_progress() override {
    Record("hide progress");
    return 1;
  }

  void Record(const std::string& call) { calls.push_back(call); }

  long answer = 7;
  int chosen_row = 2;
  std::vector<std::string> calls;
  std::vector<std::string> rows;
  std::map<std::string, std::string> cells;
};

class ScriptHostTest : public ::testing::Test {
 protected:
  // The limits are instructions, then bytes: 4 * 1024 * 1024 is the 4194304 that the expected
  // memory errors quote, so changing either limit means changing those texts.
  ScriptHostTest() : log_("VARN_LOG_DIR", folder_.Path()) { scripter_.SetLimits({1'000'000, 4 * 1024 * 1024}); }

  // The label serves twice: the script reads it as event, and errors begin with it as the name of
  // the chunk, as in OnLoadDocument:1:. The 0 before it is the number that scripts see as flag.
  int Run(const std::string& source, const std::string& label = "OnLoadDocument") {
    return host_.RunScriptingContext(&batch_, &scripter_, source, &batch_.documents[0], 0, label);
  }

  // Members are built in this order and destroyed in reverse: log_ needs the path of folder_, so
  // folder_ has to come first and outlives it.
  TempFolder folder_;
  ScopedEnv log_;
  TestHost host_;
  TestBatch batch_;
  CScripter scripter_;
};

}  // namespace

TEST_F(ScriptHostTest, ScriptUsesEveryCallbackFamily) {
  const char* script = R"(
    local answer = host.MsgBox("Pregunta", "¿Seguir con el lote?", 4)
    if answer == 7 then fields.Estado = "rechazado" else fields.Estado = "aceptado" end
    host.AddStatusText("estado " .. fields.Estado, 1, 2)
    host.aut_field_enable("Importe", false)
    host.aut_field_enable("Fecha", 1)
    host.aut_field_show("Notas", true)
    host.aut_field_setfocus("Importe")
    host.dlg_seloption_prepare("Proveedor", "Elija uno")
    host.dlg_seloption_add_column("Nombre", "sz:50|align:Right")
    local first = host.dlg_seloption_add_row("P-1")
    local second = host.dlg_seloption_add_row("P-ñ")
    host.dlg_seloption_setrowtext(second, 1, "Peña")
    host.dlg_seloption_setparam("modo", "lista")
    fields.Proveedor = host.dlg_seloption_show()
    fields.Filas = first .. "," .. second
    host.show_progress(0, 10, 0)
    host.set_progress_info("Lote", "paso", 1, 10)
    if host.is_progress_canceled() == 0 then host.hide_progress() end
    host.Viewer_SetThumbnailsSize(150)
    fields.Miniatura = host.Viewer_GetThumbnailsSize()
    fields.Variable = host.vnx_get_variable_value("batch_name")
    fields.Trabajando = host.is_working()
    document:set_property("$$_$reprocess", "1")
    fields.Evento = event
    fields.Lote = batch:document_count() .. ":" .. batch:name() .. ":" .. batch:job_name()
    batch:document(2):set_field("Total", "12")
    fields.Otro = tostring(batch:document(4))
    print("fin", 1)
  )";
  ASSERT_EQ(Run(script), 1) << scripter_.last_error();

  // aut_field_show, aut_field_setfocus and the two row callbacks don't record, so they are missing
  // here and are checked through their effects. TestHost doesn't override set_progress_info, whose
  // call arrives through AddStatusText as the status line with 1/10.
  std::vector<std::string> expected = {
      "MsgBox Pregunta|¿Seguir con el lote?|4",
      "status estado rechazado 1/2",
      "enable Importe 0",
      "enable Fecha 1",
      "prepare Proveedor|Elija uno",
      "column Nombre|sz:50|align:Right",
      "param modo=lista",
      "show",
      "progress 0..10 0",
      "status Lote: paso 1/10",
      "hide progress",
      "variable batch_name",
  };
  EXPECT_EQ(host_.calls, expected);
  EXPECT_EQ(host_.cells["0000000200000001"], "Peña");

  const auto& fields = batch_.documents[0].fields;
  // The whole map is compared, so a stray field fails the test too. Numbers become text without a
  // decimal part, as in 150, and Otro is nil because there is no fourth document.
  std::map<std::string, std::string> expected_fields = {
      {"Estado", "rechazado"},      {"Proveedor", "P-ñ"},          {"Filas", "1,2"},
      {"Miniatura", "150"},         {"Variable", "B-001"},         {"Trabajando", "1"},
      {"Evento", "OnLoadDocument"}, {"Lote", "3:Lote 7:Facturas"}, {"Otro", "nil"},
  };
  EXPECT_EQ(fields, expected_fields);
  EXPECT_EQ(batch_.documents[0].properties.at("$$_$reprocess"), "1");
  EXPECT_EQ(batch_.documents[1].fields.at("Total"), "12");

  using Requests = std::vector<std::pair<std::string, int>>;
  // Requests wait in call order, with false stored as 0 and true as 1. They outlive the run and
  // stay until clean_vbscript_virtual_objects empties them, so they have to be read before that
  // call.
  EXPECT_EQ(host_.pending_enable_fields, (Requests{{"Importe", 0}, {"Fecha", 1}}));
  EXPECT_EQ(host_.pending_show_fields, (Requests{{"Notas", 1}}));
  EXPECT_EQ(host_.pending_focus_field, "Importe");
  host_.clean_vbscript_virtual_objects();
  EXPECT_TRUE(host_.pending_enable_fields.empty());
  EXPECT_TRUE(host_.pending_show_fields.empty());
  EXPECT_EQ(host_.pending_focus_field, "");
  EXPECT_EQ(host_.is_working(), 0);
}

TEST_F(ScriptHostTest, TheAnswerDecidesWhatTheScriptDoes) {
  for (long answer : {6L, 7L}) {
    SCOPED_TRACE(answer);
    host_.answer = answer;
    // In Lua, "a and b or c" picks b when a holds, which works here because the text si counts as
    // true.
    ASSERT_EQ(Run(R"(fields.Estado = host.MsgBox("P", "¿Seguir?", 4) == 6 and "si" or "no")"), 1)
        << scripter_.last_error();
    EXPECT_EQ(batch_.documents[0].fields["Estado"], answer == 6 ? "si" : "no");
  }
}

// Runaway scripts end with a clear error, also when they try to catch it; scripts reach no
// file, process, module or loader.
TEST_F(ScriptHostTest, LimitsAndTheSandboxStopScripts) {
  const std::string instructions = "Script stopped: it ran more than 1000000 instructions";
  const std::string memory = "Script stopped: it needed more than 4194304 bytes of memory";
  // Each source must end with exactly this error. The first ones try to swallow the stop with
  // pcall, an xpcall handler or a __close method, and the tail call in f uses no stack, so the
  // instruction count has to end it. The doubling text starts at 1 byte and would hold 4194304
  // bytes after 22 turns, so there the memory cap comes first. Errors raised with a number get no
  // position in front: 2^53 prints with 14 significant digits as 9.007199254741e+15, and 2.0 keeps
  // its decimal part.
  struct Case {
    std::string source;
    std::string error;
  } cases[] = {
      {"while true do end", instructions},
      {"local n = 0 repeat n = n + 1 until false", instructions},
      {"while true do pcall(function() while true do end end) end", instructions},
      {"while true do xpcall(function() while true do end end, function(e) while true do end end) end", instructions},
      {"local function f() return f() end f()", instructions},
      {"local x <close> = setmetatable({}, {__close = function() while true do end end}) while true do end",
       instructions},
      {"local t = {} while true do t[#t + 1] = string.rep('x', 1000) .. #t end", memory},
      {"local s = 'x' while true do s = s .. s end", memory},
      // A kilobyte a turn: the cap comes long before the instruction budget, which also counts
      // the thread's CPU time and so runs out sooner on a busy machine.
      {"local t = {} while true do pcall(function() t[#t + 1] = {string.rep('x', 1000), 2, 3} end) end", memory},
      {"setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
       "OnLoadDocument:1: finalizers (__gc) are not available to scripts"},
      {"local ok, e = xpcall(error, function(m) return 'handled ' .. m end, 'x') error(tostring(ok) .. ' ' .. e)",
       "OnLoadDocument:1: false handled x"},
      {"string.find(string.rep('a', 40), string.rep('.-', 12) .. 'b')",
       "OnLoadDocument:1: pattern too complex for a text of 40 characters"},
      {"local s = string.rep('a', 5000) s:match('a*a*a*b')",
       "OnLoadDocument:1: pattern too complex for a text of 5000 characters"},
      {"string.gsub(string.rep('x', 100), '(.-)(.-)(.-)(.-)(.-)(.-)y', '')",
       "OnLoadDocument:1: pattern too complex for a text of 100 characters"},
      {"local s = string.rep('a', 1e6) assert(not s:find(s:sub(1, 2000) .. 'b', 1, true) and not s:find(s:sub(1, 5e5) "
       ".. 'b')) "
       "error('plain')",
       "OnLoadDocument:1: plain"},
      {"string.find(string.rep('a', 1e6), string.rep('a', 2000) .. '.')",
       "OnLoadDocument:1: pattern too complex for a text of 1000000 characters"},
      {"io.open('/etc/passwd')", "OnLoadDocument:1: attempt to index a nil value (global 'io')"},
      {"os.execute('id')", "OnLoadDocument:1: attempt to index a nil value (global 'os')"},
      {"require('socket')", "OnLoadDocument:1: attempt to call a nil value (global 'require')"},
      {"load('return 1')()", "OnLoadDocument:1: attempt to call a nil value (global 'load')"},
      {"dofile('/etc/passwd')", "OnLoadDocument:1: attempt to call a nil value (global 'dofile')"},
      {"loadfile('/etc/passwd')", "OnLoadDocument:1: attempt to call a nil value (global 'loadfile')"},
      {"package.loadlib('libc.so.6', 'system')", "OnLoadDocument:1: attempt to index a nil value (global 'package')"},
      {"debug.sethook()", "OnLoadDocument:1: attempt to index a nil value (global 'debug')"},
      {"string.dump(function() end)", "OnLoadDocument:1: attempt to call a nil value (field 'dump')"},
      {"coroutine.create(print)", "OnLoadDocument:1: attempt to index a nil value (global 'coroutine')"},
      {"\x1bLua", "attempt to load a binary chunk (mode is 't')"},
      {"if then", "OnLoadDocument:1: unexpected symbol near 'then'"},
      {"error('importe no válido')", "OnLoadDocument:1: importe no válido"},
      {"error(1.5)", "1.5"},
      {"error(42)", "42"},
      {"error(2^53)", "9.007199254741e+15"},
      {"error(2.0)", "2.0"},
      {"error({})", "script error (an error object that is not a text)"},
      {"host.MsgBox()", "OnLoadDocument:1: bad argument #1 to 'MsgBox' (string expected, got no value)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Emptied for each case, so the last recorded call belongs to this run and can't be left over
    // from the one before.
    host_.calls.clear();
    EXPECT_EQ(Run(c.source), 0);
    EXPECT_EQ(scripter_.last_error(), c.error);
    ASSERT_FALSE(host_.calls.empty());
    EXPECT_EQ(host_.calls.back(), "status Script error (OnLoadDocument): " + c.error + " 0/0");
  }
}

// Library functions that would loop in C far past the budget are charged for that work and
// stop the script; the others refuse huge requests themselves.
TEST_F(ScriptHostTest, LibraryLoopsInCEndWithinTheLimit) {
  const std::string instructions = "Script stopped: it ran more than 1000000 instructions";
  const std::string memory = "Script stopped: it needed more than 4194304 bytes of memory";
  // An empty table that claims 1e15 elements: inserting or removing at the front would shift them
  // one by one in C, where no Lua instruction runs.
  const std::string huge_len = "setmetatable({}, {__len = function() return 1e15 end})";
  // Several sources pair a huge loop with cheap elements, so that neither Lua instructions nor
  // memory would grow. With __index = table.concat, reading element i calls table.concat(t, i),
  // which returns an empty text when the length is 0. 2^31 - 2 is the greatest length table.sort
  // accepts, as it wants less than 2^31 - 1. A chain of 1999 __index tables can still be followed
  // and costs work at each lookup; one of 3000 is refused as a possible loop.
  struct Case {
    std::string source;
    std::string error;
  } cases[] = {
      {"assert(string.rep('', 1e14) == '' and string.rep('', 1e14, '') == '') error('done')", "OnLoadDocument:1: done"},
      {"string.rep('x', 1e12, ',')", "OnLoadDocument:1: resulting string too large"},
      {"string.rep('x', 1e8, ',')", instructions},
      {"pcall(string.rep, 'ab', 1e8) error('caught')", instructions},
      {"string.rep('x', 3e6)", memory},
      {"local t = {} for i = 1, 1999 do t = setmetatable({}, {__index = t}) end while true do local x = t.x end",
       instructions},
      {"local s = ('x'):rep(2e5) while true do local u = s:upper() end", instructions},
      {"local s = ('x'):rep(2e5) while true do local u = s .. 'y' end", instructions},
      {"local s = ('a'):rep(2e5) while true do s:find(('a'):rep(1000) .. 'b', 1, true) end", instructions},
      {"table.move({}, 1, 1e14, 2, {})", instructions},
      {"table.insert(" + huge_len + ", 1, 0)", instructions},
      {"table.remove(" + huge_len + ", 1)", instructions},
      {"table.insert(" + huge_len + ", -1e15, 0)", "bad argument #2 to 'table.insert' (position out of bounds)"},
      {"table.remove(" + huge_len + ", -1e15)", "bad argument #1 to 'table.remove' (position out of bounds)"},
      {"table.concat(setmetatable({}, {__index = table.concat}), '', 1, 1e14)", instructions},
      {"table.concat(setmetatable({}, {__len = function() return 1e14 end, __index = table.concat}))", instructions},
      {"table.sort(setmetatable({}, {__len = function() return 2^31 - 2 end, __index = rawlen}))", instructions},
      {"table.sort(setmetatable({}, {__len = function() return 2^31 - 2 end, __index = rawlen}), "
       "function(a, b) return a < b end)",
       instructions},
      {"while true do collectgarbage() end", instructions},
      {"table.unpack({}, 1, 1e14)", "OnLoadDocument:1: too many results to unpack"},
      {"table.unpack({}, 1, 1e7)", "OnLoadDocument:1: too many results to unpack"},
      {"string.format('%100d', 1)", "OnLoadDocument:1: invalid conversion specification: '%100d'"},
      {"utf8.codepoint(string.rep('a', 2e6), 1, -1)", "OnLoadDocument:1: stack overflow (string slice too long)"},
      {"local t = {} for i = 1, 3000 do t = setmetatable({}, {__index = t}) end tostring(t.x)",
       "OnLoadDocument:1: '__index' chain too long; possible loop"},
      {"local t t = setmetatable({}, {__tostring = function() return tostring(t) end}) tostring(t)",
       "C stack overflow"},
      {"print(setmetatable({}, {__tostring = function() while true do end end}))", instructions},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(Run(c.source), 0);
    // Only the beginning is compared, so an error may go on after the expected text.
    EXPECT_EQ(scripter_.last_error().substr(0, c.error.size()), c.error);
  }
}

// Ordinary uses of the charged functions stay well within the budget.
TEST_F(ScriptHostTest, ChargedFunctionsWorkAsBefore) {
  // The find calls test the edges. Start -2 in a six-letter text means position 5, so c is found
  // at 6; -10 lies before the text and counts as 1; an empty text is found at position 4 of abc,
  // just past the end, but not from 10. That last nil adds no element to found, and each call
  // before it gives only its first result, so six numbers remain.
  const char* script = R"lua(
    local t = {}
    for i = 1, 100 do table.insert(t, i) end
    table.insert(t, 1, 0)
    table.remove(t, 1)
    table.remove(t)
    table.move(t, 1, 10, 2)
    local dashes = ("-"):rep(3, "+") .. ("ab"):rep(1) .. ("ab"):rep(0, "+") .. ("a"):rep(4, "") .. ("x"):rep(-1)
    collectgarbage()
    local found = {("abcabc"):find("c", -2, true), ("abc"):find("", 4, true), ("abc"):find("b", -10, true),
                   ("a+b"):find("+", 1, true), ("a.c"):find("."), ("abcbc"):find("bc", 3), ("abc"):find("", 10, true)}
    assert(table.concat(found, ",") == "6,4,2,2,1,4", table.concat(found, ","))
    fields.Tabla = table.concat(t, ",", 1, 5) .. "|" .. #t .. "|" .. dashes .. "|" .. select("#", table.unpack(t))
  )lua";
  ASSERT_EQ(Run(script), 1) << scripter_.last_error();
  // After the inserts and removes t holds 1 to 99. Moving elements 1 to 10 one place up makes it
  // start with 1,1,2,3,4 and overwrites the 11, so the length stays 99. The dashes are joined from
  // -+-+-, ab, nothing for 0 repeats, aaaa and nothing for -1.
  EXPECT_EQ(batch_.documents[0].fields["Tabla"], "1,1,2,3,4|99|-+-+-abaaaa|99");
}

// Failed argument checks and errors inside print leave no C++ object behind: the process's
// heap is the same after many of them.
TEST_F(ScriptHostTest, FailingHostCallsLeakNothing) {
  // A run makes 120000 failing calls, 6 in each of 20000 rounds, which the fixture's million
  // instructions wouldn't cover.
  scripter_.SetLimits({100'000'000, 16 * 1024 * 1024});
  // The 64 characters are too long for the space that common std::string implementations keep
  // inside the object, so a copy that isn't destroyed stays on the heap and can be measured.
  const char* script = R"lua(
    local long = string.rep("x", 64)
    local failing = setmetatable({}, {__tostring = function() error(long) end})
    for i = 1, 20000 do
      assert(not pcall(host.MsgBox, long, {}))
      assert(not pcall(host.MsgBox, long, long, "no"))
      assert(not pcall(host.set_progress_info, long, long, "no"))
      assert(not pcall(document.set_field, document, long, {}))
      assert(not pcall(function() fields[long] = {} end))
      assert(not pcall(print, long, failing))
    end
  )lua";
  ASSERT_EQ(Run(script), 1) << scripter_.last_error();  // warms up the trace and the host
  // Read after the warm-up run, so memory that is allocated once and kept is part of both numbers.
  // uordblks counts the bytes in use in glibc's heap.
  size_t before = mallinfo2().uordblks;
  ASSERT_EQ(Run(script), 1) << scripter_.last_error();
  size_t after = mallinfo2().uordblks;
  // One 64-byte copy lost per round would add at least 1280000 bytes, far above the 262144 allowed
  // here for ordinary variation. The difference in the message is worked out only on failure, when
  // after is the larger number, so it can't wrap.
  EXPECT_LT(after, before + 256 * 1024) << "heap grew by " << after - before << " bytes";
}

// A cap too small for the host's own objects gives an error, not an abort.
TEST_F(ScriptHostTest, ATinyMemoryCapIsAnError) {
  for (size_t cap : {1000, 4000, 10000}) {
    SCOPED_TRACE(cap);
    scripter_.SetLimits({1'000'000, cap});
    // The script itself needs next to nothing, so what runs out of memory is the preparation of
    // its environment.
    EXPECT_EQ(Run("return 1"), 0);
    EXPECT_EQ(scripter_.last_error(),
              "Script stopped: it needed more than " + std::to_string(cap) + " bytes of memory");
  }
}

// Patterns of everyday scripts pass the complexity check.
TEST_F(ScriptHostTest, OrdinaryPatternsRun) {
  // The repeated text has 18 characters and one amount, so 500 copies give 500 amounts and 9000
  // characters; replacing single spaces by single spaces keeps that length. The argument true
  // makes find take the hyphens as plain characters instead of repetition signs. date receives
  // only the first of three captures, 07.
  const char* script = R"lua(
    local text = string.rep("Importe 12,50 EUR ", 500)
    local amounts = 0
    for amount in text:gmatch("(%d+,%d%d)") do amounts = amounts + 1 end
    local squeezed = text:gsub("%s+", " ")
    local trimmed = ("   Peña  "):match("^%s*(.-)%s*$")
    local date = ("07/03/2026"):match("^(%d%d)/(%d%d)/(%d%d%d%d)$")
    local plain = string.find(string.rep("a-", 3000), "a-a-a-a-a-", 1, true)
    local set = ("[x]"):find("[%[%]]+")
    local frontier = ("THE (quick) fox"):find("%f[%a]%a+%f[%A]")
    fields.Patrones = amounts .. "|" .. #squeezed .. "|" .. trimmed .. "|" .. date .. "|" .. plain .. "|" .. set .. "|" .. frontier
  )lua";
  ASSERT_EQ(Run(script), 1) << scripter_.last_error();
  EXPECT_EQ(batch_.documents[0].fields["Patrones"], "500|9000|Peña|07|1|1|1");
}

TEST_F(ScriptHostTest, EachRunStartsFresh) {
  // Both runs share one CScripter. The first leaves a global and removes a library function; the
  // second sees neither change, so it writes nil followed by A.
  ASSERT_EQ(Run("leftover = 1 string.upper = nil"), 1) << scripter_.last_error();
  ASSERT_EQ(Run("fields.Vista = tostring(leftover) .. string.upper('a')"), 1) << scripter_.last_error();
  EXPECT_EQ(batch_.documents[0].fields["Vista"], "nilA");
}

TEST_F(ScriptHostTest, ScriptsWithoutDocumentOrBatch) {
  // The assert comes first in the script, so an error about the missing document shows that batch
  // and document were nil and that the script got as far as writing to fields.
  EXPECT_EQ(host_.RunScriptingContext(nullptr, &scripter_, "assert(batch == nil and document == nil) fields.X = '1'",
                                      nullptr, 3, "After input"),
            0);
  EXPECT_EQ(scripter_.last_error(), "After input:1: host: this script runs without a document");
  // Here the scripter is null as well, and the run still succeeds. The 3 after the document
  // reaches the script as flag.
  EXPECT_EQ(host_.RunScriptingContext(nullptr, nullptr, "assert(flag == 3 and event == 'After input')", nullptr, 3,
                                      "After input"),
            1);
}

// Calls varn_client itself, with no overrides, so these are the answers a program gets when it
// shows nothing. The empty result of dlg_seloption_show means that no row was chosen.
TEST(ScriptHostDefaults, TheCoresOwnCallbacksNeedNoScreen) {
  TempFolder folder;
  ScopedEnv log("VARN_LOG_DIR", folder.Path());
  varn_client client;
  EXPECT_EQ(client.MsgBox("a", "b", 4, 0), 0);
  EXPECT_EQ(client.MsgBoxTimeout("a", "b", 0, 0, 1000), varn_client::kMsgBoxTimedOut);
  EXPECT_EQ(client.dlg_seloption_prepare("t", ""), 1);
  EXPECT_EQ(client.dlg_seloption_add_row("a"), 1);
  EXPECT_EQ(client.dlg_seloption_add_row("b"), 2);
  EXPECT_EQ(client.dlg_seloption_show(), "");
  EXPECT_EQ(client.dlg_seloption_prepare("t", ""), 1);
  EXPECT_EQ(client.dlg_seloption_add_row("c"), 1);
  EXPECT_EQ(client.Viewer_GetThumbnailsSize(), 100);
  EXPECT_EQ(client.set_progress_canceled(), 1);
  EXPECT_EQ(client.is_progress_canceled(), 1);
  // A cancellation lasts until the next show_progress, which clears it; otherwise the new progress
  // would start out canceled.
  EXPECT_EQ(client.show_progress(0, 5, 0), 1);
  EXPECT_EQ(client.is_progress_canceled(), 0);
  EXPECT_EQ(client.vnx_get_variable_value("x", 0, nullptr, nullptr), "");
}

TEST(ScriptHostDefaults, SettersStoreTheirArguments) {
  CScripter scripter;
  int context = 0;
  auto text = [](void*, const std::string& value) { return value + "!"; };
  // Neither lambda captures anything, so both can convert to plain function pointers; state has to
  // travel through the context pointer instead.
  auto window = [](void*, void*, int) {};
  scripter.SetEditorDescription("Editor de scripts");
  scripter.SetScriptName("OnLoadDocument");
  scripter.SetLocalizeCallbacks(&context, text, window);
  EXPECT_EQ(scripter.editor_description(), "Editor de scripts");
  EXPECT_EQ(scripter.script_name(), "OnLoadDocument");
  EXPECT_EQ(scripter.localize_context(), &context);
  EXPECT_EQ(scripter.localize_text()(nullptr, "a"), "a!");
  EXPECT_EQ(scripter.localize_window(), static_cast<CScripter::LocalizeWindowCallback>(window));
}

TEST_F(ScriptHostTest, ScriptsReadAndChangeTheUserButtons) {
  // Buttons count from 1, so indexes 0 and 3 give nil for a batch with two. Reading an unknown
  // name also gives nil, while writing one is an error, as the colour case below shows. visible
  // takes the number 1 as true.
  const char* script = R"(
    assert(#buttons == 2 and buttons[3] == nil and buttons[0] == nil)
    local approve = buttons[1]
    assert(approve.caption == "Aprobar" and approve.tooltip == "Aprueba" and approve.key == "F9")
    assert(approve.style == "" and approve.visible == true and approve.enabled == true)
    assert(approve.script == "fields.Estado = 'ok'" and approve.nothing == nil)
    approve.caption = "Aprobado"
    approve.style = "btn-success"
    approve.enabled = false
    buttons[2].visible = 1
    buttons[2].key = "F10"
  )";
  ASSERT_EQ(Run(script), 1) << scripter_.last_error();
  // Scripts work on the batch's own buttons through the pointer from GetUserButtons, so the
  // changes show here directly. A script's style is style_class here, and its key is key_text.
  EXPECT_EQ(batch_.buttons[0].caption, "Aprobado");
  EXPECT_EQ(batch_.buttons[0].style_class, "btn-success");
  EXPECT_FALSE(batch_.buttons[0].enabled);
  EXPECT_TRUE(batch_.buttons[1].visible);
  EXPECT_EQ(batch_.buttons[1].key_text, "F10");

  EXPECT_EQ(Run("buttons[1].colour = 'red'"), 0);
  EXPECT_NE(scripter_.last_error().find("a user button has no \"colour\""), std::string::npos)
      << scripter_.last_error();
  // GetUserButtons now returns null, and the script sees buttons as nil rather than as an empty
  // list.
  batch_.with_buttons = false;
  EXPECT_EQ(Run("assert(buttons == nil)"), 1) << scripter_.last_error();
}
