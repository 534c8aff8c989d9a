/* The least a client of the one-instance channel does: connect to the socket named on the
 * command line, write "show", read the answer. The floor the second zib is measured against. */

#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc != 2 || strlen(argv[1]) >= sizeof(((struct sockaddr_un *)0)->sun_path))
        return 2;
    struct sockaddr_un address = {0};
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, argv[1]);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, (const struct sockaddr *)&address, sizeof address) != 0)
        return 1;
    if (write(fd, "show\n", 5) != 5)
        return 1;
    char reply[16];
    const ssize_t n = read(fd, reply, sizeof reply);
    close(fd);
    return n == 3 && memcmp(reply, "ok\n", 3) == 0 ? 0 : 1;
}
