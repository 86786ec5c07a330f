// What a user types into a point or range field reaches the saved file as typed, whatever its sign or
// size: positions, offsets and vertices are negative as often as not (shapes are centred on their node,
// the sample level stands left of and below its origin). Every such field that the inspector's tabs,
// the level properties and the physics shape list show is typed into, the file is saved through the
// editor and decoded, and each field's value is found there exactly, with nothing else changed.

#include "Trovalinth_Stagewright/Views/Controls/LabelledRangeStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/LabelledTypesStepper.h"
#include "Trovalinth_Stagewright/Views/Controls/SectionHeader.h"
#include "Trovalinth_Stagewright/Views/Foundation/NumberFormat.h"
#include "Trovalinth_Stagewright/Views/Inspector/BackgroundPropertyList.h"
#include "Trovalinth_Stagewright/Views/LevelProperties/levelPropertiesView.h"
#include "Trovalinth_Stagewright/Views/Panels/DevicePanel.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/imagePhysicsView.h"
#include "Trovalinth_Stagewright/Views/PhysicsEditor/physicsListView.h"
#include "app_fixture.h"
#include "platform/foundation/files.h"
#include "platform/plist/plist.h"

#include <QAction>
#include <QDialog>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace stagewright {
namespace {

using Pub = publishedElementList;

// The values typed into every field, in turn.
const double kTyped[] = {-200, -0.5, 123456.25};

QString typedText(double value) {
    return QString::number(value, 'g', 17);
}

// Every value of a property list that holds no other, by its path ("levels/0/obstacles/..."), as text.
using Leaves = std::map<std::string, std::string>;

Leaves leavesOf(const std::string& file) {
    Leaves leaves;
    const auto bytes = platform::files::readFile(file);
    EXPECT_TRUE(bytes) << file;
    if (!bytes) return leaves;
    const auto document = platform::plist::Document::parse(*bytes);
    EXPECT_TRUE(document.ok()) << document.error();
    if (!document.ok()) return leaves;
    std::vector<std::pair<std::string, platform::plist::Node>> pending{{"", document->root()}};
    while (!pending.empty()) {
        auto [path, node] = pending.back();
        pending.pop_back();
        using platform::plist::Type;
        switch (node.type()) {
        case Type::Dictionary: {
            std::vector<platform::plist::Entry> entries;
            node.entries(entries);
            for (const auto& entry : entries)
                pending.emplace_back(path + "/" + entry.key(), entry.value());
            break;
        }
        case Type::Array: {
            std::vector<platform::plist::Node> elements;
            node.elements(elements);
            for (size_t i = 0; i < elements.size(); ++i)
                pending.emplace_back(path + "/" + std::to_string(i), elements[i]);
            break;
        }
        case Type::String:
            leaves[path] = std::string(*node.string());
            break;
        case Type::Real:
        case Type::Integer:
            leaves[path] = typedText(*node.number()).toStdString();
            break;
        case Type::Boolean:
            leaves[path] = *node.boolean() ? "true" : "false";
            break;
        default:
            leaves[path] = "?";
            break;
        }
    }
    return leaves;
}

// The numbers a stored text holds: a point "{x,y}" two, a range "l...u" two, a point range four.
std::vector<double> numbersIn(const std::string& text) {
    std::vector<double> numbers;
    const char* p = text.c_str();
    while (*p) {
        const bool starts = (*p >= '0' && *p <= '9') || (*p == '-' && p[1] >= '0' && p[1] <= '9');
        if (!starts) {
            ++p;
            continue;
        }
        char* end = nullptr;
        numbers.push_back(std::strtod(p, &end));
        // strtod reads "0." of "0...3000" as a number; the dots are the range's.
        while (end > p && end[-1] == '.')
            --end;
        p = end;
    }
    return numbers;
}

// One control of a place: its name, and how a value is typed into all its fields.
struct Control {
    std::string what;
    std::function<void(double)> type;
};

// Types the value into the field and notes what the field's line then says of the entry.
void typeNoting(QLineEdit* field, double value, QStringList* said) {
    QPointer<QLineEdit> guard(field);
    test::typeInto(field, typedText(value));
    if (auto* number = qobject_cast<NumberField*>(guard.data()); number && !number->message().isEmpty())
        said->push_back(number->message());
}

// The point and range controls shown under `root`, each with the way the user types a value into it:
// a point's x and y; a range's lower bound, its upper one and its lower one again, so that the two end on
// the value whichever way it moves them (a lower bound never passes its upper one). What the fields' lines
// say of the entries goes to `said`.
std::vector<Control> controlsUnder(QWidget* root, const std::string& place, QStringList* said) {
    std::vector<Control> controls;
    const auto shown = [](QWidget* w) { return w->isVisible() && w->isEnabled(); };
    for (auto* point : root->findChildren<LabelledPointStepper*>()) {
        if (!shown(point) || !point->xField()->isEnabled()) continue;
        QPointer<LabelledPointStepper> guard(point);
        controls.push_back({place + " point #" + std::to_string(controls.size()), [guard, said](double v) {
                                ASSERT_TRUE(guard);
                                typeNoting(guard->xField(), v, said);
                                ASSERT_TRUE(guard);
                                typeNoting(guard->yField(), v, said);
                            }});
    }
    for (auto* range : root->findChildren<LabelledRangeStepper*>()) {
        if (!shown(range)) continue;
        QPointer<LabelledRangeStepper> guard(range);
        controls.push_back({place + " range #" + std::to_string(controls.size()), [guard, said](double v) {
                                for (int i = 0; i < 3; ++i) {
                                    ASSERT_TRUE(guard);
                                    typeNoting(i == 1 ? guard->upperField() : guard->lowerField(), v, said);
                                }
                            }});
    }
    for (auto* range : root->findChildren<LabelledPointRangeStepper*>()) {
        if (!shown(range)) continue;
        QPointer<LabelledPointRangeStepper> guard(range);
        controls.push_back(
            {place + " point range #" + std::to_string(controls.size()), [guard, said](double v) {
                 using B = LabelledPointRangeStepper;
                 for (B::Bound b : {B::xLower, B::xUpper, B::xLower, B::yLower, B::yUpper, B::yLower}) {
                     ASSERT_TRUE(guard);
                     typeNoting(guard->field(b), v, said);
                 }
             }});
    }
    return controls;
}

class TypedValuesTest : public test::SampleAppTest {
protected:
    std::string levelFile() const { return sample() + std::string(sampleLevelPath); }
    std::string sample() const { return dir.path().toStdString() + "/Sample/"; }

    // The shown one of the main window's widgets of that class (an earlier one may wait to be deleted).
    template <class W> W* shown() const {
        for (W* w : app->mainWindow()->findChildren<W*>())
            if (w->isVisible()) return w;
        return nullptr;
    }

    void save() {
        QAction* save = app->action("Save");
        ASSERT_TRUE(save);
        save->trigger();
        test::flush();
        EXPECT_FALSE(selected()->isProjectDirty()) << "the save failed";
    }

    // Selects the element as a click on it does, wherever it stands, and shows the inspector's tab.
    bool selectWithTab(const std::shared_ptr<elementNode>& node, int inspectorTab) {
        if (!node) return false;
        scene().selectNode(node);
        test::flush();
        if (!inspector() || !inspector()->segment(inspectorTab) ||
            !inspector()->segment(inspectorTab)->isVisible())
            return false;
        test::click(inspector()->segment(inspectorTab));
        return inspector()->contentIndex() == inspectorTab;
    }

    // Types each value into every control that `show` lays out, saves with `commit` and finds in `file`
    // every control's value, as typed, in a text that changed, and no other change (new records' ids
    // aside). `show` runs again before each value: the rows may be made anew. A field's line that says
    // an entry was held to a limit (the other bound, which holds a value typed before) names it in full.
    void typeAndFind(const std::string& place, const std::function<QWidget*()>& show,
                     const std::function<void()>& commit, const std::string& file) {
        ASSERT_NO_FATAL_FAILURE(commit());
        Leaves before = leavesOf(file);
        std::vector<double> limits;
        for (double v : kTyped) {
            SCOPED_TRACE(place + ", typing " + typedText(v).toStdString());
            QWidget* root = show();
            ASSERT_TRUE(root);
            QStringList said;
            const std::vector<Control> controls = controlsUnder(root, place, &said);
            ASSERT_FALSE(controls.empty()) << "no point or range field shown";
            limits.push_back(v);
            for (const Control& control : controls) {
                SCOPED_TRACE(control.what);
                ASSERT_NO_FATAL_FAILURE(control.type(v));
            }
            static const QRegularExpression limitSaid(QStringLiteral("^The (most|least) is (.+)\\.$"));
            for (const QString& message : said) {
                const QRegularExpressionMatch match = limitSaid.match(message);
                bool named = false;
                for (double limit : limits)
                    named = named || (match.hasMatch() &&
                                      NumberFormat::coordinate().formatInFull(limit) == match.captured(2));
                EXPECT_TRUE(named) << "said: " << message.toStdString();
            }
            ASSERT_NO_FATAL_FAILURE(commit());
            const Leaves after = leavesOf(file);
            std::vector<std::string> found;
            std::vector<std::string> stray;
            for (const auto& [path, text] : after) {
                const auto old = before.find(path);
                if (old != before.end() && old->second == text) continue;
                if (path.size() >= 3 && path.compare(path.size() - 3, 3, "/id") == 0) continue;
                const std::vector<double> numbers = numbersIn(text);
                bool typed = !numbers.empty();
                for (double n : numbers)
                    typed = typed && n == v;
                if (typed)
                    found.push_back(path);
                else
                    stray.push_back(path + " = " + text);
            }
            for (const auto& [path, text] : before)
                if (!after.count(path) && path.compare(path.size() - 3, 3, "/id") != 0)
                    stray.push_back(path + " gone (was " + text + ")");
            std::string where;
            for (const std::string& f : found)
                where += "\n  " + f;
            EXPECT_EQ(found.size(), controls.size()) << "texts holding the typed value:" << where;
            for (const std::string& s : stray)
                ADD_FAILURE() << "changed without being typed: " << s;
            before = after;
        }
    }
};

// The device panel of an element of every kind the sample level has: each point and point-range row
// switched to a value of the device's own, then typed into.
TEST_F(TypedValuesTest, DevicePanelPointsAndRangesAreSavedAsTyped) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    const Pub rows[] = {Pub::position, Pub::offset,          Pub::offsetEdge,         Pub::altPosition,
                        Pub::distance, Pub::offsetHealthBar, Pub::randomPositionRange};
    size_t kinds = 0;
    for (sceneObjectType kind :
         {sceneObjectType::obstacles, sceneObjectType::character, sceneObjectType::coin,
          sceneObjectType::checkpoint, sceneObjectType::shield, sceneObjectType::artifact,
          sceneObjectType::levelEnd, sceneObjectType::ground}) {
        SCOPED_TRACE(std::string(toString(kind)));
        if (!selectWithTab(element(kind), 2)) continue;
        auto* panel = shown<deviceSpecificPropertyView>();
        ASSERT_TRUE(panel);
        bool any = false;
        for (Pub p : rows) {
            deviceOverrideRow* row = panel->row(p);
            // A ground section's place follows the sections before it: its position is not its own.
            if (!row || (kind == sceneObjectType::ground && p == Pub::position)) continue;
            any = true;
            if (!row->isOverridden()) test::click(row->overrideButton());
            ASSERT_TRUE(panel->row(p)->editor()) << toString(p);
        }
        if (!any) continue;
        ++kinds;
        typeAndFind(
            std::string(toString(kind)) + " device panel",
            [this] { return static_cast<QWidget*>(shown<deviceSpecificPropertyView>()); }, [this] { save(); },
            levelFile());
    }
    EXPECT_GE(kinds, 3u) << "elements of most kinds have point rows";
}

// The one position not saved as typed: a coin with gravity rests on the ground. Typed into the device
// panel for the sample's gravity coin, its position at once shows y 0 and x to one decimal, as the file
// gets it, and the coin stands on the ground, where the file puts it when the level is opened again.
TEST_F(TypedValuesTest, ACoinWithGravityShowsThePositionItIsSavedWith) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    const auto coin = element(sceneObjectType::coin, 2);
    ASSERT_TRUE(coin && coin->property_useGravity);
    ASSERT_TRUE(selectWithTab(coin, 2));
    auto* panel = shown<deviceSpecificPropertyView>();
    ASSERT_TRUE(panel && panel->row(Pub::position) && panel->row(Pub::position)->isOverridden());
    auto* point = panel->row(Pub::position)->findChild<LabelledPointStepper*>();
    ASSERT_TRUE(point);
    const platform::CGPoint grounded = coin->position.get();
    test::typeInto(point->xField(), typedText(1500.46));
    test::typeInto(point->yField(), typedText(120));
    EXPECT_EQ(platform::description(selected()->selectedDeviceObject().position),
              platform::description(platform::CGPoint{1500.5, 0}));
    EXPECT_EQ(NumberFormat::coordinate().parse(point->yField()->text()), 0.0)
        << point->yField()->text().toStdString();
    EXPECT_EQ(coin->position.y, grounded.y) << "not on the ground";
    ASSERT_NO_FATAL_FAILURE(save());
    const Leaves saved = leavesOf(levelFile());
    EXPECT_EQ(saved.at("/levels/0/coins/coins/2/devices/0/position"), "{1500.5,0.0}");
}

// The animation tab of an obstacle and of a character, every section open: the delay ranges and the
// target distances.
TEST_F(TypedValuesTest, AnimationRangesAndTargetDistancesAreSavedAsTyped) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    for (sceneObjectType kind : {sceneObjectType::obstacles, sceneObjectType::character}) {
        SCOPED_TRACE(std::string(toString(kind)));
        ASSERT_TRUE(selectWithTab(element(kind), 3));
        const auto show = [this]() -> QWidget* {
            QWidget* content = inspector()->content();
            if (!content) return nullptr;
            for (auto* header : content->findChildren<SectionHeader*>())
                if (header->isVisible() && header->labelText() == "Show") test::click(header);
            return content;
        };
        typeAndFind(
            std::string(toString(kind)) + " animation tab", show, [this] { save(); }, levelFile());
    }
}

// The pinned ranges of a background layer.
TEST_F(TypedValuesTest, PinnedRangesAreSavedAsTyped) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    std::shared_ptr<elementNode> sprite;
    for (const auto& child : scene().pinnedBackgroundNodes->children())
        if (auto node = std::dynamic_pointer_cast<elementNode>(child)) sprite = node;
    ASSERT_TRUE(selectWithTab(sprite, 1));
    auto* list = shown<BackgroundPropertyList>();
    ASSERT_TRUE(list && list->backgroundMenu());
    // The pinned layer with a range of its own: the hills.
    emit list->backgroundMenu()->chosen(QStringLiteral("85BEE569-0725-53C3-A0BA-B384AAAEFC2D"));
    test::flush();
    ASSERT_EQ(list->rangeRowCount(), 1u);
    typeAndFind(
        "pinned ranges", [this] { return static_cast<QWidget*>(shown<BackgroundPropertyList>()); },
        [this] { save(); }, levelFile());
}

// Every tab of the level properties sheet (the coins' repeat distance).
TEST_F(TypedValuesTest, LevelPropertiesPointsAreSavedAsTyped) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    Binding<bool> presented = Binding<bool>::state(true);
    QPointer<QDialog> sheet = presentLevelProperties(settings(), selected(), presented, app->mainWindow());
    ASSERT_TRUE(sheet);
    test::flush();
    auto* strip = sheet->findChild<levelPropertiesTabView*>();
    ASSERT_TRUE(strip);
    size_t withControls = 0;
    for (int i = 0; i < strip->count(); ++i) {
        strip->select(i);
        test::flush();
        QStringList said;
        if (controlsUnder(strip->content(), "", &said).empty()) continue;
        ++withControls;
        typeAndFind(
            "level properties tab " + std::to_string(i),
            [strip, i] {
                if (strip->selection() != i) strip->select(i);
                test::flush();
                return strip->content();
            },
            [this] { save(); }, levelFile());
    }
    EXPECT_GE(withControls, 1u);
    presented.set(false);
    test::flush();
}

// The physics shapes of the crate: every shape's points, each polygon vertex among them, applied to the
// crate and saved with the level.
TEST_F(TypedValuesTest, PhysicsShapePointsAreAppliedAsTyped) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    ASSERT_TRUE(selectWithTab(element(sceneObjectType::obstacles), 0));
    Binding<bool> presented = Binding<bool>::state(false);
    QPointer<imagePhysicsView> sheet;
    const auto open = [&]() -> imagePhysicsView* {
        presented.set(true);
        sheet = presentImagePhysicsForElement(settings(), presented, app->mainWindow());
        test::flush();
        return sheet;
    };
    // The crate's shapes with an edge and a polygon added, applied once: the shapes the test types into.
    ASSERT_TRUE(open());
    physicsElement edge;
    edge.type = physicsType::edge;
    edge.action = {actionType::all};
    edge.startPoint = {-40, -30};
    edge.endPoint = {40, -30};
    physicsElement polygon;
    polygon.type = physicsType::polygon;
    polygon.action = {actionType::all};
    polygon.direction = pathDirection::both;
    for (CGPoint p : {CGPoint{-60, 20}, CGPoint{0, 70}, CGPoint{60, 20}})
        polygon.points.push_back({UUID(), p});
    sheet->state().physicsElements.push_back(edge);
    sheet->state().physicsElements.push_back(polygon);
    sheet->shapeList()->rebuild();
    test::flush();
    const auto apply = [&] {
        if (!sheet) return;
        test::click(sheet->applyButton());
        test::flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        save();
    };
    apply();
    const auto show = [&]() -> QWidget* {
        if ((!sheet || !sheet->isVisible()) && !open()) return nullptr;
        physicsListView* list = sheet->shapeList();
        for (size_t i = 0; i < list->rowCount(); ++i)
            if (!list->rowAt(i)->isExpanded())
                QTest::mouseClick(
                    list->rowAt(i)->header(), Qt::LeftButton, {},
                    QPoint(list->rowAt(i)->header()->width() - 12, list->rowAt(i)->header()->height() / 2));
        test::flush();
        return list;
    };
    typeAndFind("physics shapes", show, apply, levelFile());
    delete sheet.data();
}

// A number longer than its field has room for scrolls inside the field: the other field of the row and
// the row's button stay where the inspector shows them.
TEST_F(TypedValuesTest, ALongNumberScrollsInsideItsFieldInsteadOfPushingItsNeighboursOut) {
    ASSERT_NO_FATAL_FAILURE(openSampleLevel());
    ASSERT_TRUE(selectWithTab(element(sceneObjectType::obstacles), 2));
    auto* panel = shown<deviceSpecificPropertyView>();
    ASSERT_TRUE(panel && panel->row(Pub::position));
    deviceOverrideRow* row = panel->row(Pub::position);
    if (!row->isOverridden()) test::click(row->overrideButton());
    auto* stepper = row->editor() ? row->editor()->findChild<LabelledPointStepper*>() : nullptr;
    ASSERT_TRUE(stepper);
    QWidget* pane = inspector();
    const auto inside = [pane](QWidget* w) {
        const QRect r(w->mapTo(pane, QPoint(0, 0)), w->size());
        return w->isVisible() && r.left() >= 0 && r.right() < pane->width();
    };
    // Typed as a user does, in the focused field; the focus then moves on to the y field.
    app->mainWindow()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->mainWindow()));
    for (const char* typed : {"1e20", "1e308", "-123456789012345678"}) {
        SCOPED_TRACE(typed);
        stepper->xField()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(stepper->xField()->hasFocus());
        test::typeInto(stepper->xField(), typed);
        stepper->yField()->setFocus(Qt::TabFocusReason);
        test::flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(stepper->xField()->cursorPosition(), 0) << "the number's start shown once left";
        EXPECT_EQ(selected()->selectedDeviceObject().position.x, QString(typed).toDouble());
        EXPECT_TRUE(inside(stepper->xField())) << "the field itself";
        EXPECT_TRUE(inside(stepper->yField())) << "the other field";
        EXPECT_TRUE(inside(stepper->yPlus())) << "the other field's plus";
        EXPECT_TRUE(inside(row->overrideButton())) << "the row's button";
        EXPECT_GE(stepper->xField()->width(), 40) << "still a field to type in";
    }
    stepper->yField()->clearFocus();
    test::flush();
    for (bool dark : {false, true}) {
        Theme::setDark(dark);
        test::flush();
        EXPECT_TRUE(test::saveScreenshot(panel, dark ? "device-long-number-dark" : "device-long-number"));
    }
}

} // namespace
} // namespace stagewright
