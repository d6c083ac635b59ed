// Reading of "MEMBER DATA", "MEMBER END RELEASE" and "SPRING MEMBER".
#include "../InputReading.h"
#include "kelo/engine/Analysis.h"
#include "platform/Error.h"
#include "platform/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

const std::string kModel = "[ CONTROL DATA ]\n2 0 CM TON 0\nEND\n"
                           "NODE COORDINATES\n"
                           "1 0 0 0 0 0 0 0\n"
                           "2 5 0 0 0 0 0 0\n"
                           "3 0.5 0 0 0 0 0 0\n"
                           "4 4.5 0 0 0 0 0 0\n"
                           "5 0.5 0.00001 0 0 0 0 0\n"
                           "END\n"
                           "MATERIAL\n1 STEEL 7.85 0 2000 0.25 0\nEND\n"
                           "SECTION\n1 H300 0 10 4 3 1 20 30\nEND\n";

using MemberReading = kelotest::InputReadingTest;

} // namespace

TEST_F(MemberReading, MembersReleasesAndSpringMembers)
{
    // Member lines carry an id that must run in sequence, while spring lines start directly with
    // their two nodes. The release lines are out of member order and one ends in CR LF; neither
    // may disturb the result.
    const auto a = Read(kModel + "MEMBER DATA\n"
                                 "//ID\tN1\tNA\tNB\tN2\tMAT\tSEC\tLOCAL_ANG\n"
                                 "1 1 3 4 2 1 1 30\n"
                                 "2 1 1 2 2 1 1 0\n"
                                 "3 1 1 2 2 1 1 0\n"
                                 "END\n"
                                 "MEMBER END RELEASE\n"
                                 "2 1 1 1 1 1 1\r\n"
                                 "3 1 0 0 0 0 0\n"
                                 "2 0 0 0 1 1 0\n"
                                 "END\n"
                                 "SPRING MEMBER\n"
                                 "1 2 10 20 30 40 50 60\n"
                                 "2 5 1 1 1 1 1 1\n"
                                 "END\n");
    ASSERT_EQ(a->members.size(), 3u);
    EXPECT_EQ(a->nMember, 3);
    const CMember& m = a->members[0];
    int n1, n2, na, nb;
    m.GetNodes(n1, n2, na, nb);
    EXPECT_EQ((std::array<int, 4>{n1, n2, na, nb}), (std::array<int, 4>{1, 2, 3, 4})); // line order N1 NA NB N2
    // Length runs between the offset ends NA and NB, from x = 0.5 to x = 4.5, and not between the
    // joints, which are 5 apart.
    EXPECT_DOUBLE_EQ(m.length, 4.0);
    // The stored angle is LOCAL_ANG plus 90 degrees: 30 becomes 120.
    EXPECT_DOUBLE_EQ(m.rollAngle, 120.0);
    EXPECT_EQ(m.dynamicType, 2);
    EXPECT_DOUBLE_EQ(m.material.e, 2000.0);
    EXPECT_DOUBLE_EQ(m.section.iz, 30.0);
    // With NA = N1 and NB = N2 there is no offset, so the full joint distance counts.
    EXPECT_DOUBLE_EQ(a->members[1].length, 5.0);

    EXPECT_EQ(m.release, (std::array<int, 6>{}));
    // The later line replaces the six flags as a set instead of merging with them: the leading
    // ones of the first line are gone.
    EXPECT_EQ(a->members[1].release, (std::array<int, 6>{0, 0, 0, 1, 1, 0})); // the last line wins
    EXPECT_EQ(a->members[2].release, (std::array<int, 6>{1, 0, 0, 0, 0, 0}));

    ASSERT_EQ(a->springMembers.size(), 2u);
    const CSpringMem& s = a->springMembers[0];
    EXPECT_EQ(s.node1, 1);
    EXPECT_EQ(s.node2, 2);
    EXPECT_EQ((std::array<double, 6>{s.sx, s.sy, s.sz, s.srx, s.sry, s.srz}),
              (std::array<double, 6>{10, 20, 30, 40, 50, 60}));
    EXPECT_DOUBLE_EQ(s.length, 5.0);
    // Runs from node 2 at x = 5 to node 5 at (0.5, 0.00001). The small y offset adds about 1e-11
    // to the length, well above the tolerance.
    EXPECT_NEAR(a->springMembers[1].length, std::hypot(4.5, 0.00001), 1e-15);
}

TEST_F(MemberReading, Errors)
{
    const std::string members = "MEMBER DATA\n1 1 1 2 2 1 1 0\nEND\n";
    struct Case {
        std::string text;
        std::string message;
    };
    // References are checked as their line is read, so a release block ahead of MEMBER DATA fails
    // although member 1 follows later. The two offset-end conflicts are expected without a file
    // position, since they arise between two separate lines.
    const Case cases[] = {
        {kModel + "MEMBER DATA\n1 1 3 5 2 1 1 0\nEND\n",
         "Kelo_Input:18: MEMBER DATA: member 1: NA (node 3) and NB (node 5) are at one point"},
        {kModel + "MEMBER DATA\n1 1 6 4 2 1 1 0\nEND\n", "Kelo_Input:18: MEMBER DATA: node 6 does not exist"},
        {kModel + "MEMBER DATA\n1 1 3 4 2 2 1 0\nEND\n", "Kelo_Input:18: MEMBER DATA: material 2 does not exist"},
        {kModel + "MEMBER DATA\n1 1 3 4 2 1 0 0\nEND\n", "Kelo_Input:18: MEMBER DATA: section 0 does not exist"},
        {kModel + "MEMBER DATA\n2 1 3 4 2 1 1 0\nEND\n", "Kelo_Input:18: MEMBER DATA: member id 2 out of sequence"},
        {kModel + "MEMBER DATA\n1 1 3 4 2 1 1\nEND\n", "Kelo_Input:18: MEMBER DATA: missing LOCAL_ANG"},
        {kModel + members + "MEMBER END RELEASE\n2 0 0 0 1 1 0\nEND\n",
         "Kelo_Input:21: MEMBER END RELEASE: member 2 does not exist (1 members read so far)"},
        {kModel + "MEMBER END RELEASE\n1 0 0 0 1 1 0\nEND\n" + members,
         "Kelo_Input:18: MEMBER END RELEASE: member 1 does not exist"},
        {kModel + members + "MEMBER END RELEASE\n1 0 0 0 1 1\nEND\n",
         "Kelo_Input:21: MEMBER END RELEASE: missing release flag 6"},
        {kModel + "SPRING MEMBER\n1 2 1 1 1 1 1 1\n3 5 1 1 1 1 1 1\nEND\n",
         "Kelo_Input:19: SPRING MEMBER: spring member 2: N1 (node 3) and N2 (node 5) are at one point"},
        {kModel + "SPRING MEMBER\n1 9 1 1 1 1 1 1\nEND\n", "Kelo_Input:18: SPRING MEMBER: node 9 does not exist"},
        // An offset end has no equations: whatever else is attached to it would be lost.
        {kModel + "MEMBER DATA\n1 1 3 4 2 1 1 0\n2 3 3 2 2 1 1 0\nEND\n",
         "node 3 is the offset end NA of member 1 and also joint N1 of member 2"},
        {kModel + "MEMBER DATA\n1 1 3 4 2 1 1 0\nEND\nNODE LOAD\n4 1 1 0 0 0 0 0\nEND\n",
         "node 4 is the offset end NB of member 1 and also loaded in load case 1"},
        {kModel + "SPRING MEMBER\n1 2 1 1 1 1 1 x\nEND\n", "Kelo_Input:18: SPRING MEMBER: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string e = Error(c.text);
        // With start position 0, rfind can match at the front alone: the message must begin with
        // the expected text, and what follows is free. The last case uses this to pin just the
        // position and section.
        EXPECT_EQ(e.rfind(c.message, 0), 0u) << e;
    }
}
