// The language's network-game commands over net_game. Ids and ports arrive as text and are
// read with strtod, then converted to integers (saturating). Every request waits at most
// kNetPollCount polls kNetPollSleepMs apart.
#pragma once

#include "runtime/core/rt_string.h"

// Ends any game and hosts one on the port (the text's value when above 0, cut to 16 bits;
// otherwise 26000). 1.0 on success, else 0.0.
double cmd_net_host_game(const RtString& port);
// Ends any game and joins the one at the address (empty: this machine's own address) and port
// (as for hosting). 1.0 when the host confirmed the registration, else 0.0.
double cmd_net_join_game(const RtString& address, const RtString& port);
// Adds a visible local player (the name cut to 127 bytes) and waits for its id: the id as
// number text, or "-1" after the time-out.
RtString cmd_net_add_player(const RtString& name);
// For an id of 0 or more sends its leave message to the host. Always 1.0; the local player
// record stays.
double cmd_net_remove_player(const RtString& id);
// Sends the text from the sender to the destination (0: everyone) through the host. 1.0 when
// every byte was written; 0.0 when a write failed or the text is longer than 2050 bytes.
double cmd_net_send_message(const RtString& sender, const RtString& destination,
                            const RtString& message);
// Takes the oldest message of the local player with the id and returns its text, storing its
// sender in net_last_sender_id; the empty string when the player is unknown or has none.
RtString cmd_net_get_message(const RtString& id);
// The host's count of visible players, or 0 without an answer.
double cmd_net_player_count();
// The id of the host's n-th visible player (0 when none) as number text; "0" without an answer.
RtString cmd_net_player_id_at(double index);
// The name of the player with the id (empty when unknown); "NO_DATA" without an answer.
RtString cmd_net_player_name(const RtString& id);
// Ends any game and lists this machine's addresses, "|" between them; empty when the listing
// socket (port 26000) cannot be opened.
RtString cmd_net_local_addresses();
