/*
 * Registers the fields of the types that the storage tests save and load. The names given here are
 * the JSON keys, so the texts written out in those tests must change along with them.
 */
#include "tests/core/io/SaveTypes.hpp"

#include "engine/reflect/Reflect.hpp"

namespace io_test {

CG_DEFINE_TYPE(CounterSave, eng::SettingsAsset, "IoTestCounter") { b.field("value", &CounterSave::value); }
// Defers to the table's own ReflectLists, which supplies the keyData and valueData lists seen in
// the saved text.
CG_DEFINE_TYPE(SlotTable, void, "IoTestSlotTable") { ReflectLists(b); }
CG_DEFINE_TYPE(Inner, void, "IoTestInner") {
  b.field("label", &Inner::label);
  b.field("list", &Inner::list);
}
CG_DEFINE_TYPE(RichSave, eng::SettingsAsset, "IoTestRich") {
  b.field("level", &RichSave::level);
  b.field("speed", &RichSave::speed);
  b.field("title", &RichSave::title);
  b.field("flag", &RichSave::flag);
  b.field("small", &RichSave::small);
  b.field("slot", &RichSave::slot);
  b.field("bits", &RichSave::bits);
  b.field("where", &RichSave::where);
  b.field("inner", &RichSave::inner);
  b.field("table", &RichSave::table);
  b.field("clip", &RichSave::clip);
  b.field("target", &RichSave::target);
}

}  // namespace io_test
