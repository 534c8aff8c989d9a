// The shared xcb helper against a real X server: atoms interned in one round trip are the
// ones interned alone, properties of another type read as empty, and a window manager
// counts as running only while the window it names names itself too.

#include "xcbutil/xcb.h"
#include "xsession.h"

#include <gtest/gtest.h>

namespace zib::e2e {
namespace {

using namespace zib::xcbutil;

struct XcbHelper : ::testing::Test {
    XSession session{SessionOptions{false, false}}; // Xvfb alone
    Connection connection{xcb_connect(session.display().toLocal8Bit().constData(), nullptr)};
    xcb_connection_t *x = connection.get();

    void SetUp() override { ASSERT_EQ(xcb_connection_has_error(x), 0); }

    xcb_window_t makeWindow() {
        const xcb_window_t window = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, window, rootWindow(x), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        return window;
    }
    void nameWindow(xcb_window_t on, xcb_atom_t property, xcb_window_t named) {
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, on, property, XCB_ATOM_WINDOW, 32, 1, &named);
    }
};

TEST_F(XcbHelper, AtomsInternedTogetherAreTheOnesInternedAlone) {
    const std::vector<xcb_atom_t> atoms =
        internAtoms(x, {"CLIPBOARD", "ZIB_HELPER_TEST_ATOM", "PRIMARY"});
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(atoms[0], internAtom(x, "CLIPBOARD"));
    EXPECT_NE(atoms[1], xcb_atom_t(XCB_ATOM_NONE));
    EXPECT_EQ(atoms[1], internAtom(x, "ZIB_HELPER_TEST_ATOM", true)) << "known once interned";
    EXPECT_EQ(atoms[2], xcb_atom_t(XCB_ATOM_PRIMARY));
    EXPECT_EQ(internAtom(x, "ZIB_HELPER_TEST_NEVER_INTERNED", true), xcb_atom_t(XCB_ATOM_NONE));
}

TEST_F(XcbHelper, AWindowManagerRunsOnlyWhileItsWindowNamesItself) {
    const xcb_atom_t check = internAtom(x, "_NET_SUPPORTING_WM_CHECK");
    EXPECT_EQ(runningWindowManager(x), xcb_window_t(XCB_NONE)) << "a bare server";

    const xcb_window_t window = makeWindow();
    nameWindow(rootWindow(x), check, window);
    EXPECT_EQ(runningWindowManager(x), xcb_window_t(XCB_NONE)) << "the window names nothing";
    EXPECT_EQ(windowProperty(x, rootWindow(x), check), window);
    EXPECT_TRUE(property32(x, rootWindow(x), check, XCB_ATOM_ATOM, 1).empty())
        << "read as another type";

    nameWindow(window, check, window);
    EXPECT_EQ(runningWindowManager(x), window);

    xcb_destroy_window(x, window);
    EXPECT_EQ(runningWindowManager(x), xcb_window_t(XCB_NONE)) << "left over from one gone";
}

} // namespace
} // namespace zib::e2e
